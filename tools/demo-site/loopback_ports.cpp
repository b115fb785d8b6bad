/*
 * Owns sockets through a move-only wrapper and binds one port across several addresses, trying
 * fresh system-chosen ports when a later address will not take the port the first one got.
 * SilentListener binds such a port, listens on each socket, then runs one thread that polls a
 * wake-up pipe, the listeners and every accepted connection together. stop writes to the pipe,
 * joins that thread and only then drops the sockets the thread used. RefusingPort only keeps bound
 * sockets that never listen, so the port stays taken and connections to it are refused.
 */
#include "loopback_ports.h"

#include <algorithm>

namespace strevo::demo {
namespace {

// The first of the addresses picks the port; another program may already hold that port on
// one of the others, so a few fresh ports are tried.
constexpr int port_attempts = 8;

}  // namespace

// An empty or released socket holds sockets::invalid and is not closed.
Socket::~Socket() {
    if (valid()) sockets::close(handle_);
}

// A self-move is skipped, so the handle is not closed and then kept; otherwise the current handle
// is closed before the other's is taken, and the other then owns nothing.
Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        if (valid()) sockets::close(handle_);
        handle_ = other.release();
    }
    return *this;
}

// The caller now owns the handle and must close it; this object holds sockets::invalid afterwards.
sockets::Handle Socket::release() {
    const sockets::Handle handle = handle_;
    handle_ = sockets::invalid;
    return handle;
}

int port_of(const Socket& socket) {
    return sockets::local_port(socket.get());
}

std::vector<Socket> bind_same_port(std::span<const char* const> addresses, int port) {
    for (int attempt = 0; attempt < (port == 0 ? port_attempts : 1); ++attempt) {
        std::vector<Socket> bound;
        int chosen = port;
        for (const char* address : addresses) {
            Socket socket(sockets::bound(address, chosen));
            if (!socket.valid()) break;
            if (chosen == 0) chosen = port_of(socket);
            bound.push_back(std::move(socket));
        }
        if (bound.size() == addresses.size()) return bound;
    }
    return {};
}

SilentListener::~SilentListener() {
    stop();
}

// Returns 0 when binding, listening or the wake-up pipe fails, and then no thread is started;
// sockets already bound stay in listeners_ until the object is destroyed.
int SilentListener::start(std::span<const char* const> addresses) {
    listeners_ = bind_same_port(addresses, 0);
    if (listeners_.empty()) return 0;
    for (const Socket& listener : listeners_) {
        if (!sockets::listen(listener.get())) return 0;
    }
    sockets::Handle read_end = sockets::invalid;
    sockets::Handle write_end = sockets::invalid;
    if (!sockets::open_wakeup(read_end, write_end)) return 0;
    wake_read_ = Socket(read_end);
    wake_write_ = Socket(write_end);
    // The thread starts last, once every socket it reads is in place.
    thread_ = std::thread([this] { serve(); });
    return port_of(listeners_.front());
}

// Returning early when no thread runs lets stop be called again, and from the destructor after a
// failed start. The held sockets are cleared only after join, because the serving thread alone
// touches them while it runs.
void SilentListener::stop() {
    if (!thread_.joinable()) return;
    sockets::wake(wake_write_.get());
    thread_.join();
    held_sockets_.clear();
    held_ = 0;
    listeners_.clear();
}

// The watch list is rebuilt on each turn: index 0 is the wake-up pipe, then the listeners, then
// the held connections, so ready[i] matches watched[i]. A failed wait simply tries again.
void SilentListener::serve() {
    std::vector<sockets::Handle> watched;
    std::vector<bool> ready;
    for (;;) {
        watched.assign({wake_read_.get()});
        for (const Socket& listener : listeners_) watched.push_back(listener.get());
        for (const Socket& held : held_sockets_) watched.push_back(held.get());
        if (!sockets::wait_readable(watched, ready)) continue;
        if (ready[0]) return;

        for (size_t i = 1; i <= listeners_.size(); ++i) {
            if (!ready[i]) continue;
            Socket accepted(sockets::accept_waiting(watched[i]));
            if (accepted.valid()) held_sockets_.push_back(std::move(accepted));
        }
        // A client that closed its end is let go; what it sent is read and dropped.
        std::vector<sockets::Handle> gone;
        // Indexes past the listeners are held connections; drain returns false when the peer
        // closed or the read failed.
        for (size_t i = 1 + listeners_.size(); i < watched.size(); ++i) {
            if (ready[i] && !sockets::drain(watched[i])) gone.push_back(watched[i]);
        }
        std::erase_if(held_sockets_, [&](const Socket& s) {
            return std::find(gone.begin(), gone.end(), s.get()) != gone.end();
        });
        // Published in an atomic for held(), which other threads read.
        held_ = static_cast<int>(held_sockets_.size());
    }
}

// These sockets are bound but never listened on, so while they are held connections to the port
// are refused.
int RefusingPort::reserve(std::span<const char* const> addresses) {
    sockets_ = bind_same_port(addresses, 0);
    return sockets_.empty() ? 0 : port_of(sockets_.front());
}

}  // namespace strevo::demo
