#include "app/window_layout.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace strevo {
namespace {

TEST(WindowLayout, HoldsEveryControlWithItsTextDefaultParentAndPlace) {
    const WindowLayout& layout = main_window_layout();
    EXPECT_EQ(layout.title, "Strevo1.6");
    EXPECT_EQ(layout.client_width, 494);
    EXPECT_EQ(layout.client_height, 350);
    struct Control {
        const char* name;
        ControlKind kind;
        const char* text;
        const char* parent;
        Place place;
        bool checked = false;
    };
    using enum ControlKind;
    const Control expected[] = {
        {"透明标签_工作状态", label, "工作状态：", "", {7, 8, 56, 26}},
        {"标签_工作状态显示", label, "等待任务···", "", {67, 8, 420, 26}},
        {"透明标签_关键词", label, "关 键 词：", "", {7, 42, 57, 26}},
        {"编辑框_关键词", edit, "CCTV", "", {68, 42, 204, 26}},
        {"透明标签_搜索页数", label, "搜索页数：", "", {279, 42, 52, 26}},
        {"编辑框_欲取页数", edit, "30", "", {340, 42, 50, 26}},
        {"按钮_一键取直播源", button, "一键取直播源", "", {397, 42, 90, 81}},
        {"分组框_搜索规则", group_box, "搜索规则", "", {7, 75, 264, 48}},
        {"单选框_取全部源", radio_button, "取全部源", "分组框_搜索规则", {10, 18, 71, 20}, true},
        {"单选框_只取IPV6源", radio_button, "只取IPV6源", "分组框_搜索规则", {83, 18, 80, 20}},
        {"单选框_只取IPV4源", radio_button, "只取IPV4源", "分组框_搜索规则", {168, 18, 80, 20}},
        {"分组框_是否检测有效性", group_box, "是否检测有效性", "", {280, 75, 110, 48}},
        {"单选框_检测", radio_button, "是", "分组框_是否检测有效性", {10, 18, 30, 20}, true},
        {"单选框_不检测", radio_button, "否", "分组框_是否检测有效性", {66, 18, 30, 20}},
        {"分组框_排序规则", group_box, "排序规则", "", {7, 128, 480, 48}},
        {"单选框_按直播源排序", radio_button, "按直播源排序", "分组框_排序规则", {10, 18, 95, 20}, true},
        {"单选框_按电视台排序", radio_button, "按电视台排序", "分组框_排序规则", {123, 18, 95, 20}},
        {"单选框_按验证时间排序", radio_button, "按验证时间排序", "分组框_排序规则", {244, 18, 105, 20}},
        {"单选框_按清晰度排序", radio_button, "按清晰度排序", "分组框_排序规则", {372, 18, 95, 20}},
        {"分组框_小技巧", group_box, "小技巧", "", {7, 181, 480, 77}},
        {"透明标签", label, "1.如输入“CCTV”即可搜索出所有央视频道，如输入“卫视”即可搜索出所有卫视频道。",
         "分组框_小技巧", {10, 15, 462, 20}},
        {"透明标签2", label, "2.还可输入直播源网址的一部分如IPV6网址前半部分“2409:8087:74F1:0021”即可搜索",
         "分组框_小技巧", {10, 33, 462, 20}},
        {"透明标签3", label, "出包含此网址的一组直播源。", "分组框_小技巧", {22, 51, 220, 20}},
        {"分组框_免责声明", group_box, "免责声明", "", {7, 263, 480, 80}},
        {"透明标签5", label, "1.本工具仅供技术交流使用，请遵守相关法律，全部使用责任由使用者本人承担！",
         "分组框_免责声明", {10, 15, 462, 20}},
        {"透明标签4", label, "2.本软件基于网络开放平台制作，承诺为VIP用户提供永久免费更新服务，但由于不可抗",
         "分组框_免责声明", {10, 33, 462, 20}},
        {"透明标签1", label, "力包括不限于搜索平台倒闭等原因，本软件可停止服务并免于被追责，特此声明。",
         "分组框_免责声明", {22, 51, 430, 20}},
    };
    ASSERT_EQ(layout.controls.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const ControlLayout& c = layout.controls[i];
        const Control& e = expected[i];
        EXPECT_EQ(c.name, e.name);
        EXPECT_EQ(c.kind, e.kind) << e.name;
        EXPECT_EQ(c.text, e.text) << e.name;
        EXPECT_EQ(c.parent, e.parent) << e.name;
        EXPECT_EQ(c.place, e.place) << e.name;
        EXPECT_EQ(c.checked, e.checked) << e.name;
    }
}

// A front-end creates controls in table order, so a group box must come before its contents.
TEST(WindowLayout, EveryParentIsAnEarlierGroupBoxWithExactlyOneCheckedRadioButton) {
    const WindowLayout& layout = main_window_layout();
    std::map<std::string_view, int> checked_in;
    for (size_t i = 0; i < layout.controls.size(); ++i) {
        const ControlLayout& c = layout.controls[i];
        if (c.kind == ControlKind::group_box) checked_in[c.name] = 0;
        if (c.parent.empty()) continue;
        const int box = layout.index_of(c.parent);
        ASSERT_GE(box, 0) << c.name;
        EXPECT_LT(box, static_cast<int>(i)) << c.name;
        EXPECT_EQ(layout.controls[box].kind, ControlKind::group_box) << c.name;
        if (c.checked) ++checked_in[c.parent];
    }
    for (const auto& [box, checked] : checked_in) {
        const bool holds_radio_buttons = box != "分组框_小技巧" && box != "分组框_免责声明";
        EXPECT_EQ(checked, holds_radio_buttons ? 1 : 0) << box;
    }
}

TEST(WindowLayout, ATextTooWideForItsControlTakesRoomOnlyWhereItMust) {
    struct Case {
        const char* what;
        std::map<std::string, int> needed;         // widths the font needs; others fit
        std::map<std::string, Place> moved;        // every control not named keeps its place
        int client_width;
    };
    const Case cases[] = {
        {"every text fits", {{"透明标签_搜索页数", 52}, {"单选框_检测", 12}}, {}, 494},
        {"a label grows into the gap before its neighbour",
         {{"透明标签_搜索页数", 61}},
         {{"透明标签_搜索页数", {279, 42, 61, 26}}},
         494},
        {"a label past its neighbour pushes the rest of the row, the window widens",
         {{"透明标签_搜索页数", 70}},
         {{"透明标签_搜索页数", {279, 42, 70, 26}},
          {"编辑框_欲取页数", {349, 42, 50, 26}},
          {"按钮_一键取直播源", {399, 42, 90, 81}}},
         496},
        {"a radio button pushes the next one, inside its group box",
         {{"单选框_只取IPV6源", 90}},
         {{"单选框_只取IPV6源", {83, 18, 90, 20}}, {"单选框_只取IPV4源", {173, 18, 80, 20}}},
         494},
        {"a group box widens into the gap before its neighbour",
         {{"单选框_只取IPV4源", 100}},
         {{"单选框_只取IPV4源", {168, 18, 100, 20}}, {"分组框_搜索规则", {7, 75, 271, 48}}},
         494},
        {"a widened group box pushes the button, the window widens",
         {{"单选框_不检测", 60}},
         {{"单选框_不检测", {66, 18, 60, 20}},
          {"分组框_是否检测有效性", {280, 75, 129, 48}},
          {"按钮_一键取直播源", {409, 42, 90, 81}}},
         506},
        {"a tip wider than its group box widens box and window; the rows below stay",
         {{"透明标签", 480}},
         {{"透明标签", {10, 15, 480, 20}}, {"分组框_小技巧", {7, 181, 493, 77}}},
         507},
    };
    const WindowLayout& layout = main_window_layout();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const FittedLayout fitted = fit_texts(layout, [&](const ControlLayout& c) {
            const auto it = test.needed.find(std::string(c.name));
            return it == test.needed.end() ? 0 : it->second;
        });
        ASSERT_EQ(fitted.places.size(), layout.controls.size());
        for (size_t i = 0; i < layout.controls.size(); ++i) {
            const ControlLayout& c = layout.controls[i];
            const auto moved = test.moved.find(std::string(c.name));
            EXPECT_EQ(fitted.places[i], moved == test.moved.end() ? c.place : moved->second) << c.name;
        }
        EXPECT_EQ(fitted.client_width, test.client_width);
        EXPECT_EQ(fitted.client_height, layout.client_height);
    }
}

TEST(WindowLayout, PlaceInWindowAddsTheGroupBoxPlace) {
    const WindowLayout& layout = main_window_layout();
    std::vector<Place> places;
    for (const auto& c : layout.controls) places.push_back(c.place);
    EXPECT_EQ(place_in_window(layout, places, layout.index_of("单选框_只取IPV6源")), (Place{90, 93, 80, 20}));
    EXPECT_EQ(place_in_window(layout, places, layout.index_of("编辑框_关键词")), (Place{68, 42, 204, 26}));
}

}  // namespace
}  // namespace strevo
