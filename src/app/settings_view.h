// The run's view of a front-end: each search setting read from its control, by the control's
// name in the window's layout, at the moment the run asks for it.
#pragma once

#include <string_view>

#include "app/controls.h"
#include "seams/run_view.h"

namespace strevo {

// The radio button that stands for a choice.
template <typename Choice>
struct ChoiceControl {
    std::string_view control;
    Choice choice;
};

// In the order a run asks them: the first checked one is the choice.
inline constexpr ChoiceControl<FamilyRule> family_controls[] = {
    {"单选框_只取IPV6源", FamilyRule::ipv6_only},
    {"单选框_只取IPV4源", FamilyRule::ipv4_only},
    {"单选框_取全部源", FamilyRule::all},
};
inline constexpr ChoiceControl<SortRule> order_controls[] = {
    {"单选框_按直播源排序", SortRule::by_address},
    {"单选框_按电视台排序", SortRule::by_station},
    {"单选框_按验证时间排序", SortRule::by_time},
    {"单选框_按清晰度排序", SortRule::by_resolution},
};
inline constexpr std::string_view check_control = "单选框_检测";
inline constexpr std::string_view no_check_control = "单选框_不检测";

// The radio button of a choice.
template <typename Choice, size_t n>
constexpr std::string_view control_of(const ChoiceControl<Choice> (&controls)[n], Choice choice) {
    for (const auto& c : controls) {
        if (c.choice == choice) return c.control;
    }
    return {};
}

class SettingsView : public RunView {
  public:
    explicit SettingsView(Controls& controls) : controls_(controls) {}

    std::string keyword() override;
    std::string pages_text() override;
    FamilyRule family_rule() override;
    bool check_validity() override;
    std::optional<SortRule> sort_rule() override;
    void set_status(const std::string& text) override;
    void show_message(const std::string& title, const std::string& text, MessageIcon icon) override;

  private:
    Controls& controls_;
};

}  // namespace strevo
