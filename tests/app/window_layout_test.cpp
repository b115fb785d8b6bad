/*
 * Tests the main window's control table from main_window_layout(): its text snapshot, the rules a
 * front-end building controls in table order depends on, and the helpers that turn it into pixels.
 * fit_texts takes the table, a function giving each control the width its text needs (0 means it
 * fits) and optionally a Dpi. It returns a FittedLayout whose places run parallel to the table's
 * controls, plus the client size. scale converts 96-dpi pixels edge by edge. place_in_window adds
 * a control's group box place to the control's own place.
 */
#include "app/window_layout.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <set>
#include <string>

#include "app/window_layout_snapshot.h"

namespace strevo {
namespace {

// The switch has no default, so "?" is returned only for a value outside the listed enumerators.
std::string_view kind_name(ControlKind kind) {
    switch (kind) {
        case ControlKind::label: return "label";
        case ControlKind::edit: return "edit";
        case ControlKind::button: return "button";
        case ControlKind::group_box: return "group_box";
        case ControlKind::radio_button: return "radio_button";
        case ControlKind::check_box: return "check_box";
        case ControlKind::number_box: return "number_box";
        case ControlKind::progress_bar: return "progress_bar";
    }
    return "?";
}

// The table as text, one control a line: name, kind, text, parent, place, then whether it
// is checked, the group box it joins and a number box's range where they apply.
std::string snapshot_of(const WindowLayout& layout) {
    std::ostringstream out;
    // The snapshot's first line is the client size, written as widthxheight.
    out << layout.client_width << "x" << layout.client_height << "\n";
    for (const ControlLayout& c : layout.controls) {
        const Place& p = c.place;
        out << c.name << "|" << kind_name(c.kind) << "|" << c.text << "|" << c.parent << "|" << p.left << ","
            << p.top << "," << p.width << "," << p.height << (c.checked ? "|checked" : "");
        if (!c.joins.empty()) out << "|joins " << c.joins;
        // Only number boxes print a range, and that range always starts at 0.
        if (c.kind == ControlKind::number_box) out << "|0-" << c.maximum;
        out << "\n";
    }
    return out.str();
}

// The whole table against a snapshot of it (window_layout.snapshot): a change to any control
// shows up as a change of that file.
TEST(WindowLayout, MatchesItsSnapshot) {
    const WindowLayout& layout = main_window_layout();
    // STREVO_VERSION must be a string literal, because it is joined to "Strevo" at compile time.
    EXPECT_EQ(layout.title, "Strevo" STREVO_VERSION);
    // Changing the table, or the format produced by snapshot_of, means layout_snapshot must be
    // updated to match.
    EXPECT_EQ(snapshot_of(layout), layout_snapshot);
}

// What a window built from the table relies on, whatever the places are.
TEST(WindowLayout, EveryControlHasItsOwnNameAndSitsInsideWhatHoldsIt) {
    const WindowLayout& layout = main_window_layout();
    std::set<std::string_view> names;
    for (size_t i = 0; i < layout.controls.size(); ++i) {
        const ControlLayout& c = layout.controls[i];
        // set::insert returns false in .second when a name is already present, which flags a
        // duplicate.
        EXPECT_TRUE(names.insert(c.name).second) << c.name;
        EXPECT_GT(c.place.width, 0) << c.name;
        EXPECT_GT(c.place.height, 0) << c.name;
        // A child's place is relative to its group box, so the bounds start at 0,0 and take the
        // box's size. Top-level controls take the client size instead.
        const Place outer = c.parent.empty() ? Place{0, 0, layout.client_width, layout.client_height}
                                             : Place{0, 0, layout.find(c.parent)->place.width,
                                                     layout.find(c.parent)->place.height};
        EXPECT_GE(c.place.left, outer.left) << c.name;
        EXPECT_GE(c.place.top, outer.top) << c.name;
        EXPECT_LE(c.place.right(), outer.right()) << c.name;
        EXPECT_LE(c.place.bottom(), outer.bottom()) << c.name;
    }
}

// A front-end creates controls in table order, so a group box must come before its contents;
// a Win32 radio group is the run of radio buttons created one after another, so a group's
// radio buttons follow each other, wherever they sit.
TEST(WindowLayout, EveryParentIsAnEarlierGroupBoxAndEveryRadioGroupOneRunWithOneChecked) {
    const WindowLayout& layout = main_window_layout();
    // A group box gets an entry (0) only once it is reached. A radio button naming a box that
    // comes later therefore fails the ASSERT below.
    std::map<std::string_view, int> checked_in;
    // Holds the groups whose run of radio buttons has finished. A later button of such a group
    // means the group is split.
    std::set<std::string_view> groups_ended;
    for (size_t i = 0; i < layout.controls.size(); ++i) {
        const ControlLayout& c = layout.controls[i];
        if (c.kind == ControlKind::group_box) checked_in[c.name] = 0;
        if (c.kind == ControlKind::radio_button) {
            const std::string_view group = radio_group(c);
            EXPECT_FALSE(groups_ended.contains(group)) << c.name << " is apart from the rest of " << group;
            // The run ends when no control follows, or when the next control is not a radio button
            // or belongs to another group. For example, with buttons A and B of group G followed
            // by a label, G ends at B, and a later G button fails the check above.
            const bool last_of_run = i + 1 == layout.controls.size() ||
                                     layout.controls[i + 1].kind != ControlKind::radio_button ||
                                     radio_group(layout.controls[i + 1]) != group;
            if (last_of_run) groups_ended.insert(group);
            ASSERT_TRUE(checked_in.contains(group)) << c.name;
            if (c.checked) ++checked_in[group];
        }
        // Only radio buttons may name a box in joins.
        if (!c.joins.empty()) EXPECT_EQ(c.kind, ControlKind::radio_button) << c.name;
        if (c.parent.empty()) continue;
        // index_of returns a negative value when no control has that name.
        const int box = layout.index_of(c.parent);
        ASSERT_GE(box, 0) << c.name;
        EXPECT_LT(box, static_cast<int>(i)) << c.name;
        EXPECT_EQ(layout.controls[box].kind, ControlKind::group_box) << c.name;
    }
    for (const auto& [box, checked] : checked_in) {
        // Every group box except these two must hold exactly one checked radio button. These two
        // must hold none.
        const bool holds_radio_buttons = box != "分组框_小技巧" && box != "分组框_免责声明";
        EXPECT_EQ(checked, holds_radio_buttons ? 1 : 0) << box;
    }
}

TEST(WindowLayout, ATextTooWideForItsControlTakesRoomOnlyWhereItMust) {
    // needed lists widths in 96-dpi pixels. moved lists expected places, in parent-relative
    // coordinates, after fitting. client_width is the expected fitted width.
    struct Case {
        const char* what;
        std::map<std::string, int> needed;         // widths the font needs; others fit
        std::map<std::string, Place> moved;        // every control not named keeps its place
        int client_width;
    };
    // The numbers can be traced through the cases. When the label needs 70, it ends at 279+70=349,
    // so the edit starts at 349, the button after its 50 pixels at 399, and the button's right
    // edge is 489 in a 496-wide client. A group box keeps 3 pixels of frame past its widest child:
    // 168+100=268 gives width 271, and 10+480=490 gives width 493.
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
        // Controls not listed report 0, which fit_texts treats as already fitting.
        const FittedLayout fitted = fit_texts(layout, [&](const ControlLayout& c) {
            const auto it = test.needed.find(std::string(c.name));
            return it == test.needed.end() ? 0 : it->second;
        });
        // Places are compared index by index against the table, so their count must match.
        ASSERT_EQ(fitted.places.size(), layout.controls.size());
        for (size_t i = 0; i < layout.controls.size(); ++i) {
            const ControlLayout& c = layout.controls[i];
            const auto moved = test.moved.find(std::string(c.name));
            EXPECT_EQ(fitted.places[i], moved == test.moved.end() ? c.place : moved->second) << c.name;
        }
        EXPECT_EQ(fitted.client_width, test.client_width);
        // Widening never changes the client height in these cases.
        EXPECT_EQ(fitted.client_height, layout.client_height);
    }
}

TEST(WindowLayout, ScaleRoundsToTheNearestPixelWithHalvesAwayFromZero) {
    struct Case {
        int pixels;
        int dpi;
        int scaled;
    };
    // Halves round away from zero. 2 at 120 dpi is 2.5, giving 3. 7 at 144 is 10.5, giving 11. -7
    // at 144 is -10.5, giving -11. -1 at 120 is -1.25, giving -1.
    const Case cases[] = {
        {0, 144, 0},   {3, 96, 3},     {1, 120, 1},     {2, 120, 3},     {7, 144, 11},
        {26, 144, 39}, {13, 168, 23},  {494, 192, 988}, {-7, 144, -11},  {-1, 120, -1},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(scale(test.pixels, Dpi{test.dpi}), test.scaled)
            << test.pixels << " at " << test.dpi;
    }
    // Edges, not sizes: at 150 % the left edge 1 becomes 1.5 and rounds up, the right edge
    // 2 becomes 3; a width of its own would round 1.5 up to 2 and overlap what starts at 2.
    EXPECT_EQ(scale(Place{1, 7, 1, 56}, Dpi{144}), (Place{2, 11, 1, 84}));
    // Every small left and width, including width 0, is checked: a place's scaled right and bottom
    // edges must equal the scaled left and top of a neighbour starting where it ends, leaving no
    // gap or overlap.
    for (const int dpi : {120, 144, 168, 192}) {
        for (int left = 0; left < 12; ++left) {
            for (int width = 0; width < 12; ++width) {
                const Place place = scale(Place{left, left, width, width}, Dpi{dpi});
                const Place neighbour = scale(Place{left + width, left + width, 5, 5}, Dpi{dpi});
                EXPECT_EQ(place.right(), neighbour.left) << left << "+" << width << " at " << dpi;
                EXPECT_EQ(place.bottom(), neighbour.top) << left << "+" << width << " at " << dpi;
            }
        }
    }
}

// What keeps the window whole at 125 %, 150 %, 175 %, 200 % and 300 %: no control leaves the
// client area or its group box (with the box's frame), and controls that clear each other in
// the table still do.
TEST(WindowLayout, ScaledPlacesKeepEveryControlInsideAndApart) {
    const WindowLayout& layout = main_window_layout();
    const int count = static_cast<int>(layout.controls.size());
    // Because no text needs room, the fitted places must be exactly the scaled table places.
    const auto all_fit = [](const ControlLayout&) { return 0; };
    for (const int dpi : {96, 120, 144, 168, 192, 288}) {
        SCOPED_TRACE(dpi);
        const FittedLayout fitted = fit_texts(layout, all_fit, Dpi{dpi});
        // The group box's right frame, 3 pixels at 96 dpi, is scaled like any other length.
        const int frame = scale(3, Dpi{dpi});
        ASSERT_EQ(fitted.places.size(), layout.controls.size());
        EXPECT_EQ(fitted.client_width, scale(layout.client_width, Dpi{dpi}));
        EXPECT_EQ(fitted.client_height, scale(layout.client_height, Dpi{dpi}));
        for (int i = 0; i < count; ++i) {
            const ControlLayout& c = layout.controls[i];
            const Place& place = fitted.places[i];
            EXPECT_EQ(place, scale(c.place, Dpi{dpi})) << c.name;
            const int box = layout.index_of(c.parent);
            // A control's room lies in its parent's coordinates. A box's room loses the frame on
            // the right but keeps its full height.
            const Place room = box < 0 ? Place{0, 0, fitted.client_width, fitted.client_height}
                                        : Place{0, 0, fitted.places[box].width - frame,
                                                fitted.places[box].height};
            EXPECT_GE(place.left, 0) << c.name;
            EXPECT_LE(place.right(), room.right()) << c.name;
            EXPECT_LE(place.bottom(), room.bottom()) << c.name;
            for (int k = 0; k < count; ++k) {
                const ControlLayout& other = layout.controls[k];
                // Only controls with the same parent are compared, because places are relative to
                // that parent.
                if (k == i || other.parent != c.parent) continue;
                const Place& scaled_other = fitted.places[k];
                SCOPED_TRACE(std::string(c.name) + " and " + std::string(other.name));
                // Scaling edges rather than sizes keeps any clearance the table has between two
                // controls.
                if (c.place.right() <= other.place.left) {
                    EXPECT_LE(place.right(), scaled_other.left);
                }
                if (c.place.bottom() <= other.place.top) {
                    EXPECT_LE(place.bottom(), scaled_other.top);
                }
            }
        }
    }
}

// At 150 % the font's widths come in 150 % pixels and are laid against the scaled places,
// the group box's frame included.
TEST(WindowLayout, TextsAreFittedAgainstThePlacesAtTheirDpi) {
    struct Case {
        const char* what;
        std::map<std::string, int> needed;
        std::map<std::string, Place> moved;  // every control not named keeps its scaled place
        int client_width;
    };
    // 741 is the 494-pixel client width scaled by 1.5. In the last case, 252+150=402 plus the
    // frame scaled to 5 (4.5 rounded up) gives the box its width of 407.
    const Case cases[] = {
        {"texts that fit at 150 % move nothing",
         {{"透明标签_搜索页数", 78}, {"单选框_只取IPV4源", 120}},
         {},
         741},
        {"a label past its neighbour pushes the rest of the row, the window widens",
         {{"透明标签_搜索页数", 105}},
         {{"透明标签_搜索页数", {419, 63, 105, 39}},
          {"编辑框_欲取页数", {524, 63, 75, 39}},
          {"按钮_一键取直播源", {599, 63, 135, 122}}},
         744},
        {"a group box keeps its scaled frame right of a grown radio button",
         {{"单选框_只取IPV4源", 150}},
         {{"单选框_只取IPV4源", {252, 27, 150, 30}}, {"分组框_搜索规则", {11, 113, 407, 72}}},
         741},
    };
    const WindowLayout& layout = main_window_layout();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const FittedLayout fitted = fit_texts(
            layout,
            [&](const ControlLayout& c) {
                const auto it = test.needed.find(std::string(c.name));
                return it == test.needed.end() ? 0 : it->second;
            },
            Dpi{144});
        for (size_t i = 0; i < layout.controls.size(); ++i) {
            const ControlLayout& c = layout.controls[i];
            const auto moved = test.moved.find(std::string(c.name));
            // Controls that are not moved keep their table place scaled to 144 dpi.
            const Place expected = moved == test.moved.end() ? scale(c.place, Dpi{144}) : moved->second;
            EXPECT_EQ(fitted.places[i], expected) << c.name;
        }
        EXPECT_EQ(fitted.client_width, test.client_width);
        // The height stays at the client height scaled to 144 dpi.
        EXPECT_EQ(fitted.client_height, 665);
    }
}

TEST(WindowLayout, PlaceInWindowAddsTheGroupBoxPlace) {
    const WindowLayout& layout = main_window_layout();
    std::vector<Place> places;
    for (const auto& c : layout.controls) places.push_back(c.place);
    // The radio button sits at 83,18 inside its group box, which is at 7,75, so its place in the
    // window is 90,93.
    EXPECT_EQ(place_in_window(layout, places, layout.index_of("单选框_只取IPV6源")), (Place{90, 93, 80, 20}));
    EXPECT_EQ(place_in_window(layout, places, layout.index_of("编辑框_关键词")), (Place{68, 42, 204, 26}));
}

}  // namespace
}  // namespace strevo
