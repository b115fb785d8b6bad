// The whole way from fetched pages to the playlist and the list, as a run takes it without
// probing: cut the lists, keep entries, order them, write the entries.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>

#include "fuzz_checks.h"
#include "output/run_output.h"
#include "results/entry_record.h"
#include "results/sorting.h"
#include "results/kept_sources.h"
#include "search/page_parser.h"
#include "search/result_pages.h"

using namespace strevo;
using fuzz::require;

namespace {

std::string page_text_of(FuzzedDataProvider& in) {
    const bool fetched = in.ConsumeBool();  // pages in UTF-8, or a page text as it is
    std::string page_text;
    const int pages = in.ConsumeIntegralInRange(1, 3);
    for (int page = 1; page <= pages; ++page) {
        const std::string body = page < pages ? in.ConsumeRandomLengthString() : in.ConsumeRemainingBytesAsString();
        if (fetched) {
            append_page(page_text, body);
        } else {
            page_text += body + "\r\n";
        }
    }
    return page_text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const SortRule rule = in.PickValueInArray(
        {SortRule::by_address, SortRule::by_station, SortRule::by_time, SortRule::by_resolution});
    const std::string page_text = page_text_of(in);

    read_total(page_text);
    const ResultLists lists = cut_result_lists(page_text);
    KeptSources kept;
    std::vector<SourceEntry> found;
    for (int i = 1; i <= lists.complete_entry_count(); ++i) {
        const SourceEntry entry = found_entry(lists, i);
        if (!is_stream_address(entry.address) || kept.is_duplicate(entry.address)) continue;
        kept.keep(entry);
        found.push_back(entry);
    }
    const std::vector<SourceEntry> records = ordered_records(kept.records(), rule);
    RunOutput output;
    output.add_records(records);

    std::vector<std::string_view> playlist;
    require(fuzz::crlf_lines(output.playlist_text(), playlist), "playlist lines end in CR LF and hold no other");
    require(!playlist.empty() && playlist[0] == "#EXTM3U", "the playlist starts with its header");
    require(playlist.size() == 1 + 2 * records.size(), "two playlist lines per record");
    std::vector<std::string_view> list;
    require(fuzz::crlf_lines(output.list_text(), list) && list.size() == records.size(), "one list line per record");

    // Every kept entry reaches both files whole: its channel as cleaned, its address as
    // found, and a list line cut at its first comma gives the two back.
    std::vector<std::string> expected;
    for (const auto& e : found) expected.push_back(kept_record(e).channel + "\n" + e.address);
    std::vector<std::string> in_playlist;
    std::vector<std::string> in_list;
    for (size_t i = 1; i < playlist.size(); i += 2) {
        require(playlist[i].starts_with("#EXTINF:-1 ,"), "an entry line comes first");
        in_playlist.push_back(std::string(playlist[i].substr(12)) + "\n" + std::string(playlist[i + 1]));
    }
    for (const std::string_view line : list) {
        const size_t comma = line.find(',');
        require(comma != std::string_view::npos, "a list line holds a comma");
        in_list.push_back(std::string(line.substr(0, comma)) + "\n" + std::string(line.substr(comma + 1)));
    }
    std::sort(expected.begin(), expected.end());
    std::sort(in_playlist.begin(), in_playlist.end());
    std::sort(in_list.begin(), in_list.end());
    require(in_playlist == expected, "the playlist holds the kept entries whole and nothing else");
    require(in_list == expected, "the list holds the kept entries whole and nothing else");
    return 0;
}
