#include "app/settings_view.h"

#include "app/message_boxes.h"

namespace strevo {

std::string SettingsView::keyword() { return controls_.text("编辑框_关键词"); }

std::string SettingsView::pages_text() { return controls_.text("编辑框_欲取页数"); }

FamilyRule SettingsView::family_rule() {
    if (controls_.checked("单选框_只取IPV6源")) return FamilyRule::ipv6_only;
    if (controls_.checked("单选框_只取IPV4源")) return FamilyRule::ipv4_only;
    return FamilyRule::all;
}

bool SettingsView::check_validity() { return controls_.checked("单选框_检测"); }

std::optional<SortRule> SettingsView::sort_rule() {
    if (controls_.checked("单选框_按直播源排序")) return SortRule::by_address;
    if (controls_.checked("单选框_按电视台排序")) return SortRule::by_station;
    if (controls_.checked("单选框_按验证时间排序")) return SortRule::by_time;
    if (controls_.checked("单选框_按清晰度排序")) return SortRule::by_resolution;
    return std::nullopt;
}

void SettingsView::set_status(const std::string& text) { controls_.set_status(text); }

void SettingsView::show_message(const std::string& title, const std::string& text, MessageIcon icon) {
    show_message_box(controls_, {title, text, icon});
}

}  // namespace strevo
