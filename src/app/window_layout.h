// The window's layout: every control by its name, kind, text, default, parent and place,
// the title and the client size. Both front-ends build their window from this one table,
// so the Linux and the Windows window cannot drift apart.
//
// Texts are UTF-8 literals; a front-end converts them once, as it creates its controls.
#pragma once

#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace strevo {

enum class ControlKind {
    label,
    edit,
    button,
    group_box,
    radio_button,
    check_box,
    number_box,  // a whole number from 0 to its maximum, with arrows up and down
    progress_bar,
};

// Dots per inch of the screen a window is shown on.
struct Dpi {
    int dots_per_inch = 96;
};
// The table's pixels are pixels at this DPI (100 % on Windows).
inline constexpr Dpi layout_dpi{96};

// Pixels: left and top relative to the parent's client area (the window's, or the group
// box's own rectangle for a control inside a group box).
struct Place {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int right() const { return left + width; }
    int bottom() const { return top + height; }
    bool operator==(const Place&) const = default;
};

struct ControlLayout {
    std::string_view name;
    ControlKind kind;
    // The caption, or an edit box's text at start.
    std::string_view text;
    // The group box this control sits in; empty for the window itself.
    std::string_view parent;
    Place place;
    // A radio button or check box checked at start; exactly one radio button of each group is.
    bool checked = false;
    // A radio button that sits outside the group box whose choices it belongs to: that group
    // box. It follows the group's other radio buttons in the table, as a Win32 radio group is
    // the run of controls created one after another.
    std::string_view joins = {};
    // A number box's largest number.
    int maximum = 0;
};

// The group box whose choices a radio button is one of.
std::string_view radio_group(const ControlLayout& control);

struct WindowLayout {
    std::string_view title;
    int client_width = 0;
    int client_height = 0;
    // In creation order: a group box comes before the controls inside it.
    std::span<const ControlLayout> controls;

    // The control of that name; nullptr when there is none.
    const ControlLayout* find(std::string_view name) const;
    // The index in `controls`; -1 when there is none.
    int index_of(std::string_view name) const;
};

const WindowLayout& main_window_layout();

// A length of the table at `dpi`, rounded to the nearest pixel, halves away from zero (as
// Windows' MulDiv rounds).
int scale(int pixels, Dpi dpi);
// The place at `dpi`. Its edges are scaled, not its size, so controls that touch, clear or
// contain each other in the table still do.
Place scale(const Place& place, Dpi dpi);

// Where a control sits in the window's client area (its parent's place added in).
Place place_in_window(const WindowLayout& layout, const std::vector<Place>& places, int index);

// Pixels a label, radio button or check box needs to show its text whole with the front-end's font;
// the front-end measures, this table only decides where the room comes from.
using WidthNeeded = std::function<int(const ControlLayout&)>;

struct FittedLayout {
    std::vector<Place> places;  // one per control, in table order
    int client_width = 0;
    int client_height = 0;
};

// The table's places scaled to `dpi`, except that a label, radio button or check box too narrow for its
// text grows to the right. Nothing else moves while the grown control still clears its
// right-hand neighbours; otherwise those neighbours shift right, and a group box (then the
// window) widens where its contents would no longer fit inside it. `width_needed` answers
// in pixels at `dpi`: fonts do not grow in proportion, so texts are measured at each DPI.
FittedLayout fit_texts(const WindowLayout& layout, const WidthNeeded& width_needed,
                       Dpi dpi = layout_dpi);

}  // namespace strevo
