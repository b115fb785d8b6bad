// The event pump of the Windows window: pending messages handled now, or for a while, so a
// wait keeps the window painted and responsive.
#pragma once

#include <windows.h>

#include "seams/event_pump.h"

namespace strevo {

class MessagePump : public EventPump {
  public:
    // Keyboard messages go through the dialog manager of `window` first, so Tab moves
    // between its controls and the arrow keys between radio buttons of one group.
    explicit MessagePump(HWND window = nullptr) : window_(window) {}
    void set_window(HWND window) { window_ = window; }

    void process_pending_events() override;
    void wait_processing_events(std::chrono::milliseconds duration) override;

    // The program's message loop, until WM_QUIT; returns its exit code.
    int run();

  private:
    // False once WM_QUIT came by; it is posted again for the outer loop to see.
    bool dispatch_pending();
    void dispatch(MSG& message);

    HWND window_;
};

}  // namespace strevo
