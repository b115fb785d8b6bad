#include "loopback_ports.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace strevo::demo {
namespace {

Socket bound_socket(const char* address, int port) {
    sockaddr_storage storage{};
    socklen_t length = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    if (inet_pton(AF_INET, address, &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<uint16_t>(port));
        length = sizeof *v4;
    } else if (inet_pton(AF_INET6, address, &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<uint16_t>(port));
        length = sizeof *v6;
    } else {
        return {};
    }
    Socket socket(::socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0) return {};
    if (bind(socket.get(), reinterpret_cast<sockaddr*>(&storage), length) != 0) return {};
    return socket;
}

// The first of the addresses picks the port; another program may already hold that port on
// one of the others, so a few fresh ports are tried.
constexpr int port_attempts = 8;

}  // namespace

Socket::~Socket() {
    if (fd_ >= 0) close(fd_);
}

Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) close(fd_);
        fd_ = other.release();
    }
    return *this;
}

int Socket::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

int port_of(const Socket& socket) {
    sockaddr_storage storage{};
    socklen_t length = sizeof storage;
    if (getsockname(socket.get(), reinterpret_cast<sockaddr*>(&storage), &length) != 0) return 0;
    if (storage.ss_family == AF_INET6) {
        return ntohs(reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port);
    }
    return ntohs(reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
}

std::vector<Socket> bind_same_port(std::span<const char* const> addresses, int port) {
    for (int attempt = 0; attempt < (port == 0 ? port_attempts : 1); ++attempt) {
        std::vector<Socket> sockets;
        int chosen = port;
        for (const char* address : addresses) {
            Socket socket = bound_socket(address, chosen);
            if (socket.get() < 0) break;
            if (chosen == 0) chosen = port_of(socket);
            sockets.push_back(std::move(socket));
        }
        if (sockets.size() == addresses.size()) return sockets;
    }
    return {};
}

SilentListener::~SilentListener() {
    stop();
}

int SilentListener::start(std::span<const char* const> addresses) {
    listeners_ = bind_same_port(addresses, 0);
    if (listeners_.empty()) return 0;
    for (const Socket& listener : listeners_) {
        if (listen(listener.get(), SOMAXCONN) != 0) return 0;
    }
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) return 0;
    wake_read_ = Socket(pipe_ends[0]);
    wake_write_ = Socket(pipe_ends[1]);
    thread_ = std::thread([this] { serve(); });
    return port_of(listeners_.front());
}

void SilentListener::stop() {
    if (!thread_.joinable()) return;
    const char stop_byte = 0;
    [[maybe_unused]] const auto written = write(wake_write_.get(), &stop_byte, 1);
    thread_.join();
    held_sockets_.clear();
    held_ = 0;
    listeners_.clear();
}

void SilentListener::serve() {
    for (;;) {
        std::vector<pollfd> watched{{wake_read_.get(), POLLIN, 0}};
        for (const Socket& listener : listeners_) watched.push_back({listener.get(), POLLIN, 0});
        for (const Socket& held : held_sockets_) watched.push_back({held.get(), POLLIN, 0});
        if (poll(watched.data(), watched.size(), -1) < 0) continue;
        if (watched[0].revents != 0) return;

        for (size_t i = 1; i <= listeners_.size(); ++i) {
            if ((watched[i].revents & POLLIN) == 0) continue;
            Socket accepted(accept4(watched[i].fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
            if (accepted.get() >= 0) held_sockets_.push_back(std::move(accepted));
        }
        // A client that closed its end is let go; what it sent is read and dropped.
        std::vector<int> gone;
        for (size_t i = 1 + listeners_.size(); i < watched.size(); ++i) {
            if (watched[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = recv(watched[i].fd, buffer, sizeof buffer, 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                gone.push_back(watched[i].fd);
        }
        std::erase_if(held_sockets_, [&](const Socket& s) {
            return std::find(gone.begin(), gone.end(), s.get()) != gone.end();
        });
        held_ = static_cast<int>(held_sockets_.size());
    }
}

int RefusingPort::reserve(std::span<const char* const> addresses) {
    sockets_ = bind_same_port(addresses, 0);
    return sockets_.empty() ? 0 : port_of(sockets_.front());
}

}  // namespace strevo::demo
