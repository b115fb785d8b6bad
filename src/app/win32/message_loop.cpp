#include "app/win32/message_loop.h"

#include <algorithm>
#include <vector>

namespace strevo {
namespace {

DWORD milliseconds_until(TimePoint when) {
    if (when == TimePoint::max()) return INFINITE;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - std::chrono::steady_clock::now());
    return static_cast<DWORD>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 3'600'000));
}

}  // namespace

MessageLoop::MessageLoop(HWND window) : window_(window), socket_event_(WSACreateEvent()) {}

MessageLoop::~MessageLoop() {
    if (socket_event_ != WSA_INVALID_EVENT) WSACloseEvent(socket_event_);
}

void MessageLoop::watch(SocketHandle socket, SocketInterest interest, LoopClient& client) {
    sockets_[socket] = {interest, &client};
    WSAEventSelect(static_cast<SOCKET>(socket), socket_event_, FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE);
}

void MessageLoop::unwatch(SocketHandle socket) {
    if (sockets_.erase(socket) > 0) WSAEventSelect(static_cast<SOCKET>(socket), nullptr, 0);
}

void MessageLoop::set_timer(LoopClient& client, TimePoint when) {
    if (when == TimePoint::max()) {
        timers_.erase(&client);
    } else {
        timers_[&client] = when;
    }
}

void MessageLoop::forget(LoopClient& client) {
    std::vector<SocketHandle> owned;
    for (const auto& [socket, watched] : sockets_) {
        if (watched.client == &client) owned.push_back(socket);
    }
    for (const SocketHandle socket : owned) unwatch(socket);
    timers_.erase(&client);
}

// Each due timer is taken off before it is called: it may set another, or end its client.
bool MessageLoop::fire_due_timers() {
    bool fired = false;
    for (;;) {
        const TimePoint now = std::chrono::steady_clock::now();
        const auto due = std::find_if(timers_.begin(), timers_.end(), [&](const auto& t) { return t.second <= now; });
        if (due == timers_.end()) return fired;
        LoopClient* client = due->first;
        timers_.erase(due);
        client->timer_due();
        fired = true;
    }
}

bool MessageLoop::serve_ready_sockets() {
    if (sockets_.empty()) return false;
    std::vector<WSAPOLLFD> polled;
    polled.reserve(sockets_.size());
    for (const auto& [socket, watched] : sockets_) {
        const SHORT events = static_cast<SHORT>((watched.interest != SocketInterest::write ? POLLRDNORM : 0) |
                                                (watched.interest != SocketInterest::read ? POLLWRNORM : 0));
        polled.push_back({static_cast<SOCKET>(socket), events, 0});
    }
    if (WSAPoll(polled.data(), static_cast<ULONG>(polled.size()), 0) <= 0) return false;
    // A client may stop watching this socket, or another, while it is told of one.
    for (const WSAPOLLFD& p : polled) {
        if (p.revents == 0) continue;
        const auto found = sockets_.find(static_cast<SocketHandle>(p.fd));
        if (found == sockets_.end()) continue;
        found->second.client->socket_ready(static_cast<SocketHandle>(p.fd),
                                           {.readable = (p.revents & POLLRDNORM) != 0,
                                            .writable = (p.revents & POLLWRNORM) != 0,
                                            .failed = (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0});
    }
    return true;
}

void MessageLoop::dispatch(MSG& message) {
    if (window_ != nullptr && IsDialogMessageW(window_, &message)) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

bool MessageLoop::dispatch_pending() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            quit_code_ = static_cast<int>(message.wParam);
            PostQuitMessage(quit_code_);
            return false;
        }
        dispatch(message);
    }
    return true;
}

// Sockets are served before timers fire: a timer may end a transfer for its silence, which
// bytes already in its socket would have broken.
bool MessageLoop::turn(TimePoint until) {
    bool busy = serve_ready_sockets();
    busy = fire_due_timers() || busy;
    if (!dispatch_pending()) return false;
    if (busy) return true;
    TimePoint next = until;
    for (const auto& [client, when] : timers_) next = std::min(next, when);
    const DWORD handles = socket_event_ != WSA_INVALID_EVENT && !sockets_.empty() ? 1 : 0;
    MsgWaitForMultipleObjectsEx(handles, &socket_event_, milliseconds_until(next), QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
    if (handles != 0) WSAResetEvent(socket_event_);
    return true;
}

void MessageLoop::wait_until(const std::function<bool()>& done, TimePoint deadline) {
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        if (!turn(deadline)) return;
    }
}

void MessageLoop::process_pending() {
    serve_ready_sockets();
    fire_due_timers();
    dispatch_pending();
}

int MessageLoop::run() {
    while (turn(TimePoint::max())) {
    }
    // The WM_QUIT that ended the loop was posted again; take it off the queue.
    MSG message;
    PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    return quit_code_;
}

}  // namespace strevo
