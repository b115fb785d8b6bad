// What a window's toolkit gives the window controller: its controls read and set by their
// names in the window's layout, and a modal message box. The Qt window and the Win32 window
// each implement it with their own widgets; everything else about the window is written once,
// in the controller.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/message_boxes.h"

namespace strevo {

class WindowControls {
  public:
    virtual ~WindowControls() = default;

    // An edit box's text, code page 936.
    virtual std::string text(std::string_view control) = 0;
    // Whether a radio button or check box is checked.
    virtual bool checked(std::string_view control) = 0;
    // A number box's number, as far as it holds one.
    virtual int number(std::string_view control) = 0;
    virtual void set_enabled(std::string_view control, bool enabled) = 0;
    // A label's text (code page 936), painted at once: the next step of a run may block
    // before the window handles its events again.
    virtual void set_text(std::string_view control, const std::string& text) = 0;
    // A progress bar's fill, `value` of `maximum`, painted at once.
    virtual void set_bar(std::string_view control, int value, int maximum) = 0;
    // A modal box with one OK button over the window; returns once it is closed.
    virtual void show_box(const MessageBoxContent& box) = 0;
    // The system's dialog for choosing a file to open, titled `title` (code page 936), over
    // the window; none when the user cancels it.
    virtual std::optional<std::filesystem::path> choose_file(const std::string& title) {
        (void)title;
        return std::nullopt;
    }
};

}  // namespace strevo
