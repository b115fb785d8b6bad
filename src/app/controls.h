// What every front-end gives the program: its controls by their layout names, the status
// line and modal message boxes. The window does it with its widgets, the command line with
// its options and standard error.
#pragma once

#include <string>
#include <string_view>

#include "seams/search_settings.h"

namespace strevo {

struct MessageBoxContent {
    std::string title;  // code page 936
    std::string text;   // code page 936, lines separated by CR LF
    MessageIcon icon = MessageIcon::information;

    bool operator==(const MessageBoxContent&) const = default;
};

class Controls {
  public:
    virtual ~Controls() = default;

    // An edit box's text, code page 936.
    virtual std::string text(std::string_view control) = 0;
    // Whether a radio button is checked.
    virtual bool checked(std::string_view control) = 0;
    virtual void set_status(const std::string& text) = 0;
    // A modal box with one OK button; returns once it is closed.
    virtual void show_box(const MessageBoxContent& box) = 0;
};

}  // namespace strevo
