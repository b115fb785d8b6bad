// The message boxes of every front-end pass through here, so a test can answer the next box
// itself: it sees what the box said, and no modal window has to be found and closed.
#pragma once

#include <functional>

#include "app/controls.h"

namespace strevo {

using BoxAnswer = std::function<void(const MessageBoxContent& box)>;

// The next box is handed to `answer` instead of being shown.
void answer_next_box(BoxAnswer answer);
// Forgets an answer no box has taken.
void forget_box_answer();

// Shows the box through the front-end, unless an answer waits for it.
void show_message_box(Controls& controls, const MessageBoxContent& box);

}  // namespace strevo
