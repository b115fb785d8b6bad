// The window as both toolkits have it, without either: the settings read from the controls
// by their names, the boxes passed through the seam that lets a test answer them, 实测播放
// offered only with checking, and the bar and its label as a run goes.
#include "app/window_controller.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/message_boxes.h"
#include "app/window_layout.h"
#include "text/code_page.h"

namespace strevo {
namespace {

// Controls as the window starts with them, from the layout's own defaults.
class FakeControls : public WindowControls {
  public:
    FakeControls() {
        for (const ControlLayout& c : main_window_layout().controls) {
            if (c.kind == ControlKind::edit) texts[std::string(c.name)] = std::string(c.text);
            if (c.kind == ControlKind::number_box)
                numbers[std::string(c.name)] = std::stoi(std::string(c.text));
            if (c.checked) checked_names.insert(std::string(c.name));
        }
    }
    std::string text(std::string_view control) override { return texts.at(std::string(control)); }
    bool checked(std::string_view control) override {
        return checked_names.contains(std::string(control));
    }
    int number(std::string_view control) override { return numbers.at(std::string(control)); }
    void set_enabled(std::string_view control, bool enabled) override {
        enabled_states[std::string(control)] = enabled;
    }
    void set_text(std::string_view control, const std::string& text) override {
        shown_texts[std::string(control)].push_back(text);
    }
    void set_bar(std::string_view control, int value, int maximum) override {
        bars[std::string(control)] = {value, maximum};
    }
    void show_box(const MessageBoxContent& box) override { shown.push_back(box); }
    std::optional<std::filesystem::path> choose_file(const std::string&) override { return next_file; }

    // Checks the radio button, and unchecks the others of its group; or checks a check box.
    void check(std::string_view name) {
        const WindowLayout& layout = main_window_layout();
        const ControlLayout& checked = *layout.find(name);
        for (const ControlLayout& c : layout.controls) {
            if (checked.kind == ControlKind::radio_button && c.kind == ControlKind::radio_button &&
                radio_group(c) == radio_group(checked))
                checked_names.erase(std::string(c.name));
        }
        checked_names.insert(std::string(name));
    }

    std::map<std::string, std::string> texts;
    std::map<std::string, int> numbers;
    std::set<std::string> checked_names;
    std::map<std::string, bool> enabled_states;
    std::map<std::string, std::vector<std::string>> shown_texts;
    std::map<std::string, std::pair<int, int>> bars;
    std::vector<MessageBoxContent> shown;
    std::optional<std::filesystem::path> next_file;  // what the file dialog answers
};

// A lineup chosen by the dialog or by a dropped .txt is searched instead of the keyword,
// whose box is greyed; cleared, the window is as it was.
TEST(WindowController, AChosenLineupGreysTheKeywordUntilItIsCleared) {
    FakeControls controls;
    WindowController view(controls);
    view.choice_changed();
    EXPECT_FALSE(controls.enabled_states.at("按钮_清除清单"));
    view.lineup_button_clicked();
    EXPECT_EQ(view.lineup_file(), std::nullopt) << "the dialog was cancelled";

    controls.next_file = std::filesystem::path("/lists") / std::filesystem::path(u8"我的清单.txt");
    view.lineup_button_clicked();
    EXPECT_EQ(view.lineup_file(), controls.next_file);
    EXPECT_EQ(controls.shown_texts.at("标签_频道清单").back(), gbk("我的清单.txt"));
    EXPECT_FALSE(controls.enabled_states.at("编辑框_关键词"));
    EXPECT_TRUE(controls.enabled_states.at("按钮_清除清单"));

    view.clear_lineup_clicked();
    EXPECT_EQ(view.lineup_file(), std::nullopt);
    EXPECT_EQ(controls.shown_texts.at("标签_频道清单").back(), "");
    EXPECT_TRUE(controls.enabled_states.at("编辑框_关键词"));

    view.file_dropped("/lists/picture.png");
    EXPECT_EQ(view.lineup_file(), std::nullopt);
    view.file_dropped("/lists/Lineup.TXT");
    EXPECT_EQ(view.lineup_file(), std::filesystem::path("/lists/Lineup.TXT"));
}

TEST(WindowController, ReadsEachSettingFromItsControl) {
    FakeControls controls;
    WindowController view(controls);
    EXPECT_EQ(view.keyword(), "CCTV");
    EXPECT_EQ(view.pages_text(), "30");
    EXPECT_EQ(view.family_rule(), FamilyRule::all);
    EXPECT_TRUE(view.check_validity());
    EXPECT_EQ(view.sort_rule(), SortRule::by_address);
    EXPECT_FALSE(view.measure_media());
    EXPECT_EQ(view.best_per_channel(), 0);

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
        {"单选框_按速度排序", FamilyRule::ipv4_only, false, SortRule::by_speed},
        {"单选框_按直播源排序", FamilyRule::ipv4_only, false, SortRule::by_address},
    };
    for (const auto& c : cases) {
        controls.check(c.control);
        EXPECT_EQ(view.family_rule(), c.family) << c.control;
        EXPECT_EQ(view.check_validity(), c.check) << c.control;
        EXPECT_EQ(view.sort_rule(), c.order) << c.control;
    }
    controls.checked_names.clear();  // no order checked at all
    EXPECT_EQ(view.sort_rule(), std::nullopt);

    controls.check("复选框_实测播放");
    EXPECT_TRUE(view.measure_media());
    // The box's own range holds in the window; whatever it is typed to, a run gets 0 to 99.
    for (const auto& [typed, read] : {std::pair{2, 2}, {99, 99}, {150, 99}, {-3, 0}}) {
        controls.numbers["数值框_每台最多"] = typed;
        EXPECT_EQ(view.best_per_channel(), read) << typed;
    }
}

TEST(WindowController, MeasuringIsOfferedOnlyWhileCheckingIsChosen) {
    FakeControls controls;
    WindowController controller(controls);
    controller.choice_changed();
    EXPECT_TRUE(controls.enabled_states.at("复选框_实测播放"));
    controls.check("单选框_不检测");
    controller.choice_changed();
    EXPECT_FALSE(controls.enabled_states.at("复选框_实测播放"));
    controls.check("单选框_检测");
    controller.choice_changed();
    EXPECT_TRUE(controls.enabled_states.at("复选框_实测播放"));
}

TEST(WindowController, TheButtonRunsWhatItIsGivenAndBoxesPassTheSeam) {
    FakeControls controls;
    WindowController controller(controls);
    int runs = 0;
    controller.button_clicked();  // nothing to run yet
    controller.closing();         // nor to end: only the program's window ends the program
    controller.set_run([&] {
        ++runs;
        controller.show_message("A", "first", MessageIcon::error);
    });
    MessageBoxContent answered;
    answer_next_box([&](const MessageBoxContent& box) { answered = box; });
    controller.button_clicked();
    controller.show_message("B", "second", MessageIcon::information);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(answered, (MessageBoxContent{"A", "first", MessageIcon::error}));
    ASSERT_EQ(controls.shown.size(), 1u);  // only the box nobody answered was shown
    EXPECT_EQ(controls.shown[0], (MessageBoxContent{"B", "second", MessageIcon::information}));
}

// The files are saved after the last entry settles: the bar is full only when the run says it
// is over, and a run that ends before it finds entries leaves it empty.
TEST(WindowController, TheBarIsFullOnlyWhenTheRunIsOver) {
    using std::chrono::seconds;
    struct Case {
        RunProgress progress;
        std::pair<int, int> bar;
        const char* label;  // UTF-8
    };
    const Case cases[] = {
        {{}, {0, 1}, ""},
        {{.settled = 0, .total = 1000}, {0, 1001}, "已处理 0/1000 · 已保留 0"},
        {{.settled = 123, .total = 1000, .kept = 45, .time_left = seconds(12)},
         {123, 1001},
         "已处理 123/1000 · 已保留 45 · 约剩 12 秒"},
        {{.settled = 400, .total = 1000, .kept = 90, .time_left = seconds(150)},
         {400, 1001},
         "已处理 400/1000 · 已保留 90 · 约剩 3 分钟"},
        // Every entry settled, nothing left to wait for; the files still to come.
        {{.settled = 1000, .total = 1000, .kept = 300, .time_left = seconds(0)},
         {1000, 1001},
         "已处理 1000/1000 · 已保留 300"},
        {{.settled = 1000, .total = 1000, .kept = 300, .over = true},
         {1001, 1001},
         "已处理 1000/1000 · 已保留 300"},
        {{.over = true}, {1, 1}, ""},  // nothing found, and the report written
    };
    FakeControls controls;
    WindowController view(controls);
    for (const Case& c : cases) {
        view.show_progress(c.progress);
        EXPECT_EQ(controls.bars.at("进度条_工作进度"), c.bar) << c.label;
        EXPECT_EQ(text_to_utf8(controls.shown_texts.at("标签_进度显示").back()), c.label);
    }
}

}  // namespace
}  // namespace strevo
