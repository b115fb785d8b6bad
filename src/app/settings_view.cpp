/*
 * Answers the run's questions from the window's controls. Each answer is read from the named
 * control when it is asked for.
 */
#include "app/settings_view.h"

#include "app/message_boxes.h"

namespace strevo {
namespace {

// Returns the choice of the first checked control, in the order of the array; none when no button
// is checked.
template <typename Choice, size_t n>
std::optional<Choice> checked_choice(Controls& controls, const ChoiceControl<Choice> (&choices)[n]) {
    for (const auto& c : choices) {
        if (controls.checked(c.control)) return c.choice;
    }
    return std::nullopt;
}

}  // namespace

std::string SettingsView::keyword() { return controls_.text("编辑框_关键词"); }

std::string SettingsView::pages_text() { return controls_.text("编辑框_欲取页数"); }

FamilyRule SettingsView::family_rule() {
    // With no family button checked, every address family is taken.
    return checked_choice(controls_, family_controls).value_or(FamilyRule::all);
}

bool SettingsView::check_validity() { return controls_.checked(check_control); }

// With no order button checked there is no rule, and the run writes no records.
std::optional<SortRule> SettingsView::sort_rule() { return checked_choice(controls_, order_controls); }

void SettingsView::set_status(const std::string& text) { controls_.set_status(text); }

void SettingsView::show_message(const std::string& title, const std::string& text, MessageIcon icon) {
    show_message_box(controls_, {title, text, icon});
}

}  // namespace strevo
