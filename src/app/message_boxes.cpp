/*
 * Holds one waiting answer in a function-local static; show_message_box takes and clears it first,
 * so an answer serves exactly one box.
 */
#include "app/message_boxes.h"

#include <utility>

namespace strevo {
namespace {

BoxAnswer& waiting_answer() {
    static BoxAnswer answer;
    return answer;
}

}  // namespace

void answer_next_box(BoxAnswer answer) { waiting_answer() = std::move(answer); }

void show_message_box(const MessageBoxContent& box, const BoxAnswer& show) {
    if (BoxAnswer answer = std::exchange(waiting_answer(), nullptr)) {
        answer(box);
        return;
    }
    show(box);
}

}  // namespace strevo
