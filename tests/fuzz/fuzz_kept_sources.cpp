// Source lines and the four orders: entries with any fields become lines, and every order
// is a permutation of the lines' records, sorted by its key.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <tuple>

#include "fuzz_checks.h"
#include "results/sorting.h"
#include "results/source_lines.h"
#include "text/blank_lines.h"
#include "text/split.h"
#include "text/text_search.h"

using namespace strevo;
using fuzz::require;

namespace {

auto as_tuple(const SourceEntry& e) { return std::tie(e.channel, e.address, e.checked_at, e.resolution); }
bool record_less(const SourceEntry& a, const SourceEntry& b) { return as_tuple(a) < as_tuple(b); }

// The kept entries make exactly one CR LF line each.
std::string lines_of_entries(FuzzedDataProvider& in) {
    const FamilyRule family = in.PickValueInArray({FamilyRule::all, FamilyRule::ipv6_only, FamilyRule::ipv4_only});
    SourceLines lines;
    size_t kept = 0;
    const int entries = in.ConsumeIntegralInRange(0, 24);
    for (int i = 0; i < entries; ++i) {
        SourceEntry entry;
        for (std::string* field : {&entry.channel, &entry.address, &entry.checked_at, &entry.resolution}) {
            *field = in.ConsumeRandomLengthString(24);
        }
        if (!is_stream_address(entry.address) || lines.is_duplicate(entry.address) ||
            !fits_family(entry.address, family)) {
            continue;
        }
        lines.append_line(entry);
        ++kept;
    }
    std::vector<std::string_view> text_lines;
    require(fuzz::crlf_lines(lines.text(), text_lines), "source lines end in CR LF and hold no other");
    require(text_lines.size() == kept, "each kept entry is one line");
    return lines.text();
}

void check_order(const std::string& source_lines, SortRule rule) {
    std::vector<SourceEntry> expected;
    for (const auto& line : split_nonempty(source_lines, "\r\n")) {
        if (auto record = read_source_line(line)) expected.push_back(*record);
    }
    std::vector<SourceEntry> ordered = ordered_records(source_lines, rule);

    if (rule != SortRule::by_station) {  // a station key is the whole line, which records do not keep
        for (size_t i = 1; i < ordered.size(); ++i) {
            const std::string before = text_upper(sort_key(ordered[i - 1], "", rule));
            const std::string after = text_upper(sort_key(ordered[i], "", rule));
            require(rule == SortRule::by_time ? !(before < after) : !(after < before), "an order is sorted");
        }
    }
    std::sort(expected.begin(), expected.end(), record_less);
    std::sort(ordered.begin(), ordered.end(), record_less);
    require(ordered == expected, "an order is a permutation of its records");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    // Lines built from entries, or any text as source lines.
    const std::string source_lines =
        in.ConsumeBool() ? lines_of_entries(in) : in.ConsumeRemainingBytesAsString();
    const std::string without_blanks = remove_blank_lines(source_lines);
    for (const SortRule rule : {SortRule::by_address, SortRule::by_station, SortRule::by_time,
                                SortRule::by_resolution}) {
        check_order(without_blanks, rule);
    }
    return 0;
}
