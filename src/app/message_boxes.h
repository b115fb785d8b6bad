// The message boxes of every front-end pass through here, so a test can answer the next box
// itself: it sees what the box said, and no modal window has to be found and closed.
#pragma once

#include <functional>
#include <string>

#include "seams/search_settings.h"

namespace strevo {

struct MessageBoxContent {
    std::string title;  // code page 936
    std::string text;   // code page 936, lines separated by CR LF
    MessageIcon icon = MessageIcon::information;

    bool operator==(const MessageBoxContent&) const = default;
};

using BoxAnswer = std::function<void(const MessageBoxContent& box)>;

// The next box is handed to `answer` instead of being shown.
void answer_next_box(BoxAnswer answer);

// Shows the box with the front-end's `show` (a modal box with one OK button, or standard
// error), unless an answer waits for it.
void show_message_box(const MessageBoxContent& box, const BoxAnswer& show);

}  // namespace strevo
