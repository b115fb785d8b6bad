#include "app/window_layout.h"

#include <algorithm>
#include <array>

namespace strevo {
namespace {

using enum ControlKind;

constexpr std::string_view window = "";

// Rows from top to bottom: the status line; keyword, pages and the button (which is as tall
// as this row and the next); the address-family and validity groups; the orders; the tips;
// the disclaimer; the media step's choices, lined up with the orders above them; the
// progress. A sentence broken over two labels continues on an indented label. The fifth
// order sits in the choices' row but is listed with the other four: one radio group.
constexpr std::array controls{
    ControlLayout{"透明标签_工作状态", label, "工作状态：", window, {7, 8, 56, 26}},
    ControlLayout{"标签_工作状态显示", label, "等待任务···", window, {67, 8, 420, 26}},
    ControlLayout{"透明标签_关键词", label, "关 键 词：", window, {7, 42, 57, 26}},
    ControlLayout{"编辑框_关键词", edit, "CCTV", window, {68, 42, 204, 26}},
    ControlLayout{"透明标签_搜索页数", label, "搜索页数：", window, {279, 42, 52, 26}},
    ControlLayout{"编辑框_欲取页数", edit, "30", window, {340, 42, 50, 26}},
    ControlLayout{"按钮_一键取直播源", button, "一键取直播源", window, {397, 42, 90, 81}},

    ControlLayout{"分组框_搜索规则", group_box, "搜索规则", window, {7, 75, 264, 48}},
    ControlLayout{"单选框_取全部源", radio_button, "取全部源", "分组框_搜索规则", {10, 18, 71, 20}, true},
    ControlLayout{"单选框_只取IPV6源", radio_button, "只取IPV6源", "分组框_搜索规则", {83, 18, 80, 20}},
    ControlLayout{"单选框_只取IPV4源", radio_button, "只取IPV4源", "分组框_搜索规则", {168, 18, 80, 20}},

    ControlLayout{"分组框_是否检测有效性", group_box, "是否检测有效性", window, {280, 75, 110, 48}},
    ControlLayout{"单选框_检测", radio_button, "是", "分组框_是否检测有效性", {10, 18, 30, 20}, true},
    ControlLayout{"单选框_不检测", radio_button, "否", "分组框_是否检测有效性", {66, 18, 30, 20}},

    ControlLayout{"分组框_排序规则", group_box, "排序规则", window, {7, 128, 480, 48}},
    ControlLayout{"单选框_按直播源排序", radio_button, "按直播源排序", "分组框_排序规则", {10, 18, 95, 20}, true},
    ControlLayout{"单选框_按电视台排序", radio_button, "按电视台排序", "分组框_排序规则", {123, 18, 95, 20}},
    ControlLayout{"单选框_按验证时间排序", radio_button, "按验证时间排序", "分组框_排序规则", {244, 18, 105, 20}},
    ControlLayout{"单选框_按清晰度排序", radio_button, "按清晰度排序", "分组框_排序规则", {372, 18, 95, 20}},
    ControlLayout{"单选框_按速度排序", radio_button, "按速度排序", window, {251, 351, 95, 20}, false,
                  "分组框_排序规则"},

    ControlLayout{"分组框_小技巧", group_box, "小技巧", window, {7, 181, 480, 77}},
    ControlLayout{"透明标签", label,
                  "1.如输入“CCTV”即可搜索出所有央视频道，如输入“卫视”即可搜索出所有卫视频道。",
                  "分组框_小技巧", {10, 15, 462, 20}},
    ControlLayout{"透明标签2", label,
                  "2.还可输入直播源网址的一部分如IPV6网址前半部分“2409:8087:74F1:0021”即可搜索",
                  "分组框_小技巧", {10, 33, 462, 20}},
    ControlLayout{"透明标签3", label, "出包含此网址的一组直播源。", "分组框_小技巧", {22, 51, 220, 20}},

    ControlLayout{"分组框_免责声明", group_box, "免责声明", window, {7, 263, 480, 80}},
    ControlLayout{"透明标签5", label,
                  "1.本工具仅供技术交流使用，请遵守相关法律，全部使用责任由使用者本人承担！",
                  "分组框_免责声明", {10, 15, 462, 20}},
    ControlLayout{"透明标签4", label,
                  "2.本软件基于网络开放平台制作，承诺为VIP用户提供永久免费更新服务，但由于不可抗",
                  "分组框_免责声明", {10, 33, 462, 20}},
    ControlLayout{"透明标签1", label,
                  "力包括不限于搜索平台倒闭等原因，本软件可停止服务并免于被追责，特此声明。",
                  "分组框_免责声明", {22, 51, 430, 20}},

    ControlLayout{"复选框_实测播放", check_box, "实测播放", window, {17, 351, 95, 20}},
    ControlLayout{"透明标签_每台最多", label, "每台最多：", window, {130, 348, 56, 26}},
    ControlLayout{"数值框_每台最多", number_box, "0", window, {190, 348, 50, 26}, false, {}, 99},

    ControlLayout{"进度条_工作进度", progress_bar, "", window, {7, 383, 180, 18}},
    ControlLayout{"标签_进度显示", label, "", window, {193, 379, 294, 26}},

    // A lineup (频道清单) chosen here is searched instead of the keyword.
    ControlLayout{"按钮_频道清单", button, "频道清单…", window, {7, 410, 90, 26}},
    ControlLayout{"标签_频道清单", label, "", window, {103, 410, 288, 26}},
    ControlLayout{"按钮_清除清单", button, "清除", window, {397, 410, 90, 26}},
};

// The client area of the window as it was before the media step's row and the progress
// (500 x 379 less a frame and a title bar), grown by those two rows and the lineup's row.
constexpr WindowLayout main_layout{"Strevo" STREVO_VERSION, 494, 443, controls};

// A group box's frame takes this much of its width on the right.
constexpr int group_frame = 3;

bool share_rows(const Place& a, const Place& b) { return a.top < b.bottom() && b.top < a.bottom(); }

class Fitter {
public:
    Fitter(const WindowLayout& layout, Dpi dpi)
        : layout_(layout), group_frame_(scale(group_frame, dpi)) {
        for (const auto& control : layout.controls) {
            fitted_.places.push_back(scale(control.place, dpi));
        }
        fitted_.client_width = scale(layout.client_width, dpi);
        fitted_.client_height = scale(layout.client_height, dpi);
        int rightmost = 0;
        for (size_t k = 0; k < layout.controls.size(); ++k) {
            if (!layout.controls[k].parent.empty()) continue;
            rightmost = std::max(rightmost, fitted_.places[k].right());
        }
        window_margin_ = std::max(0, fitted_.client_width - rightmost);
    }

    void widen(int index, int extra) {
        Place& place = fitted_.places[index];
        const int old_right = place.right();
        place.width += extra;
        push_neighbours(index, old_right);
        keep_inside_parent(layout_.controls[index].parent);
    }

    FittedLayout result() && { return std::move(fitted_); }

private:
    // Siblings that stood right of `index` (at or past old_right) in rows it spans move
    // right just far enough to clear it, and push their own neighbours in turn.
    void push_neighbours(int index, int old_right) {
        const Place moved = fitted_.places[index];
        const std::string_view parent = layout_.controls[index].parent;
        for (int k = 0; k < static_cast<int>(layout_.controls.size()); ++k) {
            Place& neighbour = fitted_.places[k];
            if (k == index || layout_.controls[k].parent != parent) continue;
            if (neighbour.left < old_right || !share_rows(neighbour, moved)) continue;
            if (neighbour.left >= moved.right()) continue;
            const int neighbour_old_right = neighbour.right();
            neighbour.left = moved.right();
            push_neighbours(k, neighbour_old_right);
        }
    }

    void keep_inside_parent(std::string_view parent) {
        int rightmost = 0;
        for (size_t k = 0; k < layout_.controls.size(); ++k) {
            if (layout_.controls[k].parent == parent) rightmost = std::max(rightmost, fitted_.places[k].right());
        }
        if (parent.empty()) {
            fitted_.client_width = std::max(fitted_.client_width, rightmost + window_margin_);
            return;
        }
        const int box = layout_.index_of(parent);
        if (box < 0) return;
        const int overflow = rightmost + group_frame_ - fitted_.places[box].width;
        if (overflow > 0) widen(box, overflow);
    }

    const WindowLayout& layout_;
    const int group_frame_;
    FittedLayout fitted_;
    int window_margin_ = 0;
};

}  // namespace

const ControlLayout* WindowLayout::find(std::string_view name) const {
    const int index = index_of(name);
    return index < 0 ? nullptr : &controls[index];
}

int WindowLayout::index_of(std::string_view name) const {
    for (size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

const WindowLayout& main_window_layout() { return main_layout; }

std::string_view radio_group(const ControlLayout& control) {
    return control.joins.empty() ? control.parent : control.joins;
}

int scale(int pixels, Dpi dpi) {
    const long long product = static_cast<long long>(pixels) * dpi.dots_per_inch;
    const int per_inch = layout_dpi.dots_per_inch;
    return static_cast<int>((product >= 0 ? product + per_inch / 2 : product - per_inch / 2) /
                            per_inch);
}

Place scale(const Place& place, Dpi dpi) {
    const int left = scale(place.left, dpi);
    const int top = scale(place.top, dpi);
    return {left, top, scale(place.right(), dpi) - left, scale(place.bottom(), dpi) - top};
}

Place place_in_window(const WindowLayout& layout, const std::vector<Place>& places, int index) {
    Place place = places[index];
    const int box = layout.index_of(layout.controls[index].parent);
    if (box >= 0) {
        place.left += places[box].left;
        place.top += places[box].top;
    }
    return place;
}

FittedLayout fit_texts(const WindowLayout& layout, const WidthNeeded& width_needed, Dpi dpi) {
    Fitter fitter(layout, dpi);
    for (size_t i = 0; i < layout.controls.size(); ++i) {
        const ControlLayout& control = layout.controls[i];
        if (control.kind != ControlKind::label && control.kind != ControlKind::radio_button &&
            control.kind != ControlKind::check_box)
            continue;
        // Measured against the table's width at that DPI: a control an earlier one pushed
        // keeps its size.
        const int extra = width_needed(control) - scale(control.place, dpi).width;
        if (extra > 0) fitter.widen(static_cast<int>(i), extra);
    }
    return std::move(fitter).result();
}

}  // namespace strevo
