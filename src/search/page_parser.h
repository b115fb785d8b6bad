// Cuts the result pages' text into found sources by the site's fixed markers (the record of
// an entry is results/entry_record.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace strevo {

// The four lists cut from the page text; their i-th items form entry i.
struct ResultLists {
    std::vector<std::string> names;
    std::vector<std::string> addresses;
    std::vector<std::string> times;
    std::vector<std::string> resolutions;

    // The number of entries the site showed (the length of the name list).
    int entry_count() const { return static_cast<int>(names.size()); }
    // How many entries have an address and a time too; surplus names are dropped.
    int complete_entry_count() const;
    // Entry i's resolution, 1-based: "未知" when the page gave fewer than i.
    const std::string& resolution(int i) const;
};

ResultLists cut_result_lists(std::string_view page_text);

// How many results a part of the page text lists: its channel-name markers, each of which
// starts one entry.
int count_results(std::string_view page_text);

// The text "未知" ("unknown") in code page 936.
const std::string& unknown_text();

}  // namespace strevo
