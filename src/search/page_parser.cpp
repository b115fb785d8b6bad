/*
 * Cuts a result page's text into four parallel lists by searching between fixed start and end
 * markers, so the i-th name, address, time and resolution form entry i. count_results counts
 * entries by their name markers alone, and ResultLists reconciles lists of unequal length.
 */
#include "search/page_parser.h"

#include <algorithm>

#include "text/code_page.h"
#include "text/text_search.h"

namespace strevo {
namespace {

constexpr std::string_view name_left = "<div style=\"float: left;\"  >";
constexpr std::string_view name_right = "</div>";
constexpr std::string_view address_left = "onclick=copyto(\"";
constexpr std::string_view address_right = "\"";
constexpr std::string_view time_left = "<i>";
constexpr std::string_view blank = " ";

const std::string& resolution_left() {
    static const std::string marker = std::string(35, ' ') + "&#8226;";
    return marker;
}

}  // namespace

const std::string& unknown_text() {
    static const std::string text = gbk("未知");
    return text;
}

ResultLists cut_result_lists(std::string_view page_text) {
    ResultLists lists;
    text_between_all(page_text, name_left, name_right, lists.names);
    text_between_all(page_text, address_left, address_right, lists.addresses);
    text_between_all(page_text, time_left, blank, lists.times);
    // A resolution runs from a marker of 35 blanks and an entity up to the next blank.
    text_between_all(page_text, resolution_left(), blank, lists.resolutions);
    return lists;
}

int count_results(std::string_view page_text) {
    int count = 0;
    for (int at = find_text(page_text, name_left); at != -1;
         at = find_text(page_text, name_left, at + static_cast<int>(name_left.size())))
        ++count;
    return count;
}

int ResultLists::complete_entry_count() const {
    // Resolutions are left out of the minimum because a missing one falls back to the unknown
    // text.
    return static_cast<int>(std::min({names.size(), addresses.size(), times.size()}));
}

const std::string& ResultLists::resolution(int i) const {
    // For i of 0 or below, i - 1 wraps to a huge size_t, so the unknown text comes back.
    const auto at = static_cast<size_t>(i - 1);
    return at < resolutions.size() ? resolutions[at] : unknown_text();
}

}  // namespace strevo
