// The result-page parser and the count sentence, over any page text.
#include "fuzz_checks.h"
#include "search/page_parser.h"
#include "search/result_pages.h"

using namespace strevo;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Any bytes, empty included, serve as the page text. read_total and the resolution calls only
    // have to return.
    const std::string page_text(reinterpret_cast<const char*>(data), size);
    read_total(page_text);
    const ResultLists lists = cut_result_lists(page_text);

    size_t held = 0;
    // Each list's items together may not exceed the page's length, which caps all four lists at
    // four pages.
    for (const auto* list : {&lists.names, &lists.addresses, &lists.times, &lists.resolutions}) {
        size_t in_list = 0;
        for (const auto& item : *list) in_list += item.size();
        require(in_list <= page_text.size(), "a list holds no more than the page");
        held += in_list;
    }
    require(held <= 4 * page_text.size(), "the four lists hold no more than four pages");

    const int complete = lists.complete_entry_count();
    // complete_entry_count may not exceed entry_count. resolution is then asked for each index
    // from 1 to that count, one-based.
    require(complete <= lists.entry_count(), "complete entries are entries");
    for (int i = 1; i <= complete; ++i) lists.resolution(i);
    return 0;
}
