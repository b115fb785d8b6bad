// The whole way from fetched pages to the playlist and the list, as a run takes it without
// probing: cut the lists, keep entries, order them, write the entries.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>

#include "fuzz_checks.h"
#include "output/run_output.h"
#include "results/sorting.h"
#include "results/source_lines.h"
#include "search/page_parser.h"
#include "search/result_pages.h"
#include "text/blank_lines.h"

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

// Fields that the line format carries as they are: no comma, none empty once the line
// breaks are gone (an empty channel is the format's own "未知" case).
bool plain_fields(const SourceEntry& e) {
    const auto without_breaks = [](std::string text) {
        std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
        return text;
    };
    for (const std::string& field : {clean_channel(e.channel), e.address, without_breaks(e.checked_at),
                                     without_breaks(e.resolution)}) {
        if (field.find(',') != std::string::npos) return false;
    }
    return !without_breaks(e.checked_at).empty() && !without_breaks(e.resolution).empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const SortRule rule = in.PickValueInArray(
        {SortRule::by_address, SortRule::by_station, SortRule::by_time, SortRule::by_resolution});
    const std::string page_text = page_text_of(in);

    read_total(page_text);
    const ResultLists lists = cut_result_lists(page_text);
    SourceLines lines;
    std::vector<SourceEntry> kept;
    for (int i = 1; i <= lists.complete_entry_count(); ++i) {
        const SourceEntry entry = lists.entry(i);
        if (!is_stream_address(entry.address) || lines.is_duplicate(entry.address)) continue;
        lines.append_line(entry);
        kept.push_back(entry);
    }
    std::vector<std::string_view> text_lines;
    require(fuzz::crlf_lines(lines.text(), text_lines) && text_lines.size() == kept.size(),
            "each kept entry is one source line");

    const std::vector<SourceEntry> records = ordered_records(remove_blank_lines(lines.text()), rule);
    RunOutput output;
    output.add_records(records);

    std::vector<std::string_view> playlist;
    require(fuzz::crlf_lines(output.playlist_text(), playlist), "playlist lines end in CR LF and hold no other");
    require(!playlist.empty() && playlist[0] == "#EXTM3U", "the playlist starts with its header");
    require(playlist.size() == 1 + 2 * records.size(), "two playlist lines per record");
    for (size_t i = 1; i < playlist.size(); i += 2) {
        require(playlist[i].starts_with("#EXTINF:-1 ,"), "an entry line comes first");
        require(!playlist[i + 1].empty(), "an address follows it");
    }
    std::vector<std::string_view> list;
    require(fuzz::crlf_lines(output.list_text(), list) && list.size() == records.size(), "one list line per record");

    // With fields the format carries as they are, the playlist holds exactly the kept
    // entries: no line of it comes from inside another field.
    if (std::all_of(kept.begin(), kept.end(), plain_fields)) {
        std::vector<std::string> expected;
        for (const auto& e : kept) {
            const std::string channel = clean_channel(e.channel);
            expected.push_back((channel.empty() ? unknown_text() : channel) + "\n" + e.address);
        }
        std::vector<std::string> found;
        for (size_t i = 1; i < playlist.size(); i += 2) {
            found.push_back(std::string(playlist[i].substr(12)) + "\n" + std::string(playlist[i + 1]));
        }
        std::sort(expected.begin(), expected.end());
        std::sort(found.begin(), found.end());
        require(found == expected, "the playlist holds the kept entries and nothing else");
    }
    return 0;
}
