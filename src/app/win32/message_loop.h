// The Windows program's one loop: window messages, the network's sockets and its timers.
// Sockets signal one event object (WSAEventSelect) that the loop's sleep waits on beside the
// message queue; on waking, the sockets are asked what they are ready for (WSAPoll, without
// waiting), since the event only says that something happened. Timers are the next due time
// of the sleep. Nothing is polled on a timer.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <map>

#include "seams/event_loop.h"

namespace strevo {

class MessageLoop : public EventLoop {
  public:
    // Keyboard messages go through the dialog manager of `window` first, so Tab moves
    // between its controls and the arrow keys between radio buttons of one group.
    explicit MessageLoop(HWND window = nullptr);
    ~MessageLoop() override;
    MessageLoop(const MessageLoop&) = delete;
    MessageLoop& operator=(const MessageLoop&) = delete;
    void set_window(HWND window) { window_ = window; }

    void watch(SocketHandle socket, SocketInterest interest, LoopClient& client) override;
    void unwatch(SocketHandle socket) override;
    void set_timer(LoopClient& client, TimePoint when) override;
    void forget(LoopClient& client) override;
    void wait_until(const std::function<bool()>& done, TimePoint deadline) override;
    void process_pending() override;

    // The program's loop, until WM_QUIT; returns its exit code.
    int run();

  private:
    struct Watched {
        SocketInterest interest;
        LoopClient* client;
    };
    // One turn: due timers, ready sockets, pending messages; then, if none of them had
    // anything, a sleep until `until` at most. False once WM_QUIT came by (posted again for
    // the outer loop to see).
    bool turn(TimePoint until);
    bool fire_due_timers();
    bool serve_ready_sockets();
    bool dispatch_pending();
    void dispatch(MSG& message);

    HWND window_;
    WSAEVENT socket_event_;
    std::map<SocketHandle, Watched> sockets_;
    std::map<LoopClient*, TimePoint> timers_;
    int quit_code_ = 0;
};

}  // namespace strevo
