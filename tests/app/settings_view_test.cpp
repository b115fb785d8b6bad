// The run's view of any front-end: the settings read from the controls by their names, the
// boxes passed through the seam that lets a test answer them.
#include "app/settings_view.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/message_boxes.h"
#include "app/window_layout.h"

namespace strevo {
namespace {

// Controls as the window starts with them, from the layout's own defaults.
class FakeControls : public Controls {
  public:
    FakeControls() {
        for (const ControlLayout& c : main_window_layout().controls) {
            if (c.kind == ControlKind::edit) texts[std::string(c.name)] = std::string(c.text);
            if (c.checked) checked_names.insert(std::string(c.name));
        }
    }
    std::string text(std::string_view control) override { return texts.at(std::string(control)); }
    bool checked(std::string_view control) override { return checked_names.contains(std::string(control)); }
    void set_status(const std::string& text) override { statuses.push_back(text); }
    void show_box(const MessageBoxContent& box) override { shown.push_back(box); }

    // Checks the radio button, and unchecks the others of its group box.
    void check(std::string_view name) {
        const WindowLayout& layout = main_window_layout();
        const std::string_view group = layout.find(name)->parent;
        for (const ControlLayout& c : layout.controls) {
            if (c.parent == group) checked_names.erase(std::string(c.name));
        }
        checked_names.insert(std::string(name));
    }

    std::map<std::string, std::string> texts;
    std::set<std::string> checked_names;
    std::vector<std::string> statuses;
    std::vector<MessageBoxContent> shown;
};

TEST(SettingsView, ReadsEachSettingFromItsControl) {
    FakeControls controls;
    SettingsView view(controls);
    EXPECT_EQ(view.keyword(), "CCTV");
    EXPECT_EQ(view.pages_text(), "30");
    EXPECT_EQ(view.family_rule(), FamilyRule::all);
    EXPECT_TRUE(view.check_validity());
    EXPECT_EQ(view.sort_rule(), SortRule::by_address);

    const struct {
        const char* control;
        FamilyRule family;
        bool check;
        std::optional<SortRule> order;
    } cases[] = {
        {"单选框_只取IPV6源", FamilyRule::ipv6_only, true, SortRule::by_address},
        {"单选框_只取IPV4源", FamilyRule::ipv4_only, true, SortRule::by_address},
        {"单选框_不检测", FamilyRule::ipv4_only, false, SortRule::by_address},
        {"单选框_按电视台排序", FamilyRule::ipv4_only, false, SortRule::by_station},
        {"单选框_按验证时间排序", FamilyRule::ipv4_only, false, SortRule::by_time},
        {"单选框_按清晰度排序", FamilyRule::ipv4_only, false, SortRule::by_resolution},
    };
    for (const auto& c : cases) {
        controls.check(c.control);
        EXPECT_EQ(view.family_rule(), c.family) << c.control;
        EXPECT_EQ(view.check_validity(), c.check) << c.control;
        EXPECT_EQ(view.sort_rule(), c.order) << c.control;
    }
    controls.checked_names.clear();  // no order checked at all
    EXPECT_EQ(view.sort_rule(), std::nullopt);
}

TEST(SettingsView, ATestAnswersTheNextBoxWithoutAWindow) {
    FakeControls controls;
    SettingsView view(controls);
    MessageBoxContent answered;
    answer_next_box([&](const MessageBoxContent& box) { answered = box; });
    view.show_message("A", "first", MessageIcon::error);
    view.show_message("B", "second", MessageIcon::information);
    EXPECT_EQ(answered, (MessageBoxContent{"A", "first", MessageIcon::error}));
    ASSERT_EQ(controls.shown.size(), 1u);  // only the box nobody answered was shown
    EXPECT_EQ(controls.shown[0], (MessageBoxContent{"B", "second", MessageIcon::information}));
}

}  // namespace
}  // namespace strevo
