// The Windows program's one loop: window messages beside the network's sockets and timers.
// Sockets signal one event object (WSAEventSelect) that the loop's sleep waits on beside the
// message queue; on waking, the sockets are asked what they are ready for (WSAPoll, without
// waiting), since the event only says that something happened. Nothing is polled on a timer.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include "seams/poll_loop.h"

namespace strevo {

class MessageLoop : public PollLoop {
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

    // The program's loop, until WM_QUIT; returns its exit code.
    int run();

  private:
    // The pending messages; false once WM_QUIT came by (posted again for the outer loop).
    bool handle_other_events() override;
    void sleep(std::chrono::milliseconds timeout) override;
    void dispatch(MSG& message);

    HWND window_;
    WSAEVENT socket_event_;
    int quit_code_ = 0;
};

}  // namespace strevo
