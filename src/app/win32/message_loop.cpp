/*
 * Adds window messages to PollLoop's turns: every watched socket signals one shared event, sleep
 * waits on it together with the message queue, and pending messages are dispatched between turns.
 * run turns until the queue yields WM_QUIT, whose code it keeps and returns.
 */
#include "app/win32/message_loop.h"

namespace strevo {

MessageLoop::MessageLoop(HWND window) : window_(window), socket_event_(WSACreateEvent()) {}

MessageLoop::~MessageLoop() {
    if (socket_event_ != WSA_INVALID_EVENT) WSACloseEvent(socket_event_);
}

void MessageLoop::watch(SocketHandle socket, SocketInterest interest, LoopClient& client) {
    PollLoop::watch(socket, interest, client);
    // All four network events are registered whatever the interest, as the event only wakes the
    // sleep; WSAEventSelect also puts the socket in nonblocking mode.
    WSAEventSelect(static_cast<SOCKET>(socket), socket_event_, FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE);
}

void MessageLoop::unwatch(SocketHandle socket) {
    PollLoop::unwatch(socket);
    WSAEventSelect(static_cast<SOCKET>(socket), nullptr, 0);
}

void MessageLoop::dispatch(MSG& message) {
    if (window_ != nullptr && IsDialogMessageW(window_, &message)) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

bool MessageLoop::handle_other_events() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            quit_code_ = static_cast<int>(message.wParam);
            // Posted again so an enclosing loop stops as well.
            PostQuitMessage(quit_code_);
            return false;
        }
        dispatch(message);
    }
    return true;
}

void MessageLoop::sleep(std::chrono::milliseconds timeout) {
    const DWORD handles = socket_event_ != WSA_INVALID_EVENT && watches_sockets() ? 1 : 0;
    const DWORD wait = timeout.count() < 0 ? INFINITE : static_cast<DWORD>(timeout.count());
    MsgWaitForMultipleObjectsEx(handles, &socket_event_, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    // WSACreateEvent makes a manual-reset event, so it is reset after each wait, or the next sleep
    // would return at once.
    if (handles != 0) WSAResetEvent(socket_event_);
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
