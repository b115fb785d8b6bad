/*
 * Dispatches Windows messages for EventPump: those pending now, those arriving over a stretch of
 * time, or all of them until WM_QUIT in run. Each message goes to the window's dialog manager
 * first; a WM_QUIT met while draining is posted again so the caller's own loop ends too.
 */
#include "app/win32/message_pump.h"

namespace strevo {

void MessagePump::dispatch(MSG& message) {
    if (window_ != nullptr && IsDialogMessageW(window_, &message)) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

bool MessagePump::dispatch_pending() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return false;
        }
        dispatch(message);
    }
    return true;
}

void MessagePump::process_pending_events() {
    dispatch_pending();
}

void MessagePump::wait_processing_events(std::chrono::milliseconds duration) {
    const auto deadline = std::chrono::steady_clock::now() + duration;
    while (dispatch_pending()) {
        // Rounded up, so that 0.3 ms left waits 1 ms instead of spinning with a zero timeout.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(left.count()), QS_ALLINPUT,
                                    MWMO_INPUTAVAILABLE);
    }
}

int MessagePump::run() {
    MSG message{};
    BOOL got = FALSE;
    while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0) dispatch(message);
    // GetMessageW returns -1 on failure, which ends the loop with exit code 1.
    return got < 0 ? 1 : static_cast<int>(message.wParam);
}

}  // namespace strevo
