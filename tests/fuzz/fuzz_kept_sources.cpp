// Kept sources and the four orders: every kept entry becomes one record whose fields stay in
// their places, and every order is a permutation of the records, sorted by its key.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <tuple>

#include "fuzz_checks.h"
#include "results/entry_record.h"
#include "results/kept_sources.h"
#include "results/sorting.h"
#include "text/text_search.h"

using namespace strevo;
using fuzz::require;

namespace {

// std::tie builds a tuple of references to the four fields, so tuples compare by channel, then
// address, then checked time, then resolution. record_less gives std::sort a total order, so two
// orders can be compared as multisets.
auto as_tuple(const SourceEntry& e) { return std::tie(e.channel, e.address, e.checked_at, e.resolution); }
bool record_less(const SourceEntry& a, const SourceEntry& b) { return as_tuple(a) < as_tuple(b); }

bool holds_line_break(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// Builds up to 24 entries from random strings of at most 24 bytes. It keeps only those that
// entry_fate calls candidates under a randomly picked family rule, and checks what KeptSources
// turns them into.
std::vector<SourceEntry> kept_records(FuzzedDataProvider& in) {
    const FamilyRule family = in.PickValueInArray({FamilyRule::all, FamilyRule::ipv6_only, FamilyRule::ipv4_only});
    KeptSources kept;
    std::vector<SourceEntry> found;
    const int entries = in.ConsumeIntegralInRange(0, 24);
    for (int i = 0; i < entries; ++i) {
        SourceEntry entry;
        for (std::string* field : {&entry.channel, &entry.address, &entry.checked_at, &entry.resolution}) {
            *field = in.ConsumeRandomLengthString(24);
        }
        // Any other fate skips the entry before it is kept, so kept and found grow together and
        // stay in the same order.
        if (entry_fate(read_found_source(entry.address), kept, family) != EntryFate::candidate) {
            continue;
        }
        kept.keep(entry);
        found.push_back(entry);
    }
    // A copy of the records, held while they are looked at.
    const std::vector<SourceEntry> records = kept.records();
    // Records must match found one to one and in order. The address stays unchanged, while
    // channel, checked time and resolution must end up non-empty and on one line, and the channel
    // free of ASCII commas.
    require(records.size() == found.size(), "each kept entry is one record");
    for (size_t i = 0; i < found.size(); ++i) {
        const SourceEntry& record = records[i];
        require(record.address == found[i].address, "an address is kept whole");
        require(record.channel.find(',') == std::string::npos, "a channel holds no ASCII comma");
        for (const std::string* field : {&record.channel, &record.checked_at, &record.resolution}) {
            require(!field->empty() && !holds_line_break(*field), "a field is neither empty nor broken");
        }
    }
    return records;
}

void check_order(const std::vector<SourceEntry>& records, SortRule rule) {
    // Each order is checked twice: adjacent keys, compared after text_upper, must be in order.
    // Then the ordered list and the input, both sorted by record_less, must be equal, so nothing
    // is lost, added or doubled.
    std::vector<SourceEntry> ordered = ordered_records(records, rule);
    for (size_t i = 1; i < ordered.size(); ++i) {
        const std::string before = text_upper(sort_key(ordered[i - 1], rule));
        const std::string after = text_upper(sort_key(ordered[i], rule));
        // by_time runs descending, so the earlier key may not be less than the later one. Every
        // other rule runs ascending.
        require(rule == SortRule::by_time ? !(before < after) : !(after < before), "an order is sorted");
    }
    std::vector<SourceEntry> expected = records;
    std::sort(expected.begin(), expected.end(), record_less);
    std::sort(ordered.begin(), ordered.end(), record_less);
    require(ordered == expected, "an order is a permutation of its records");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::vector<SourceEntry> records = kept_records(in);
    // The same records go through all four rules, so one input exercises every order.
    for (const SortRule rule : {SortRule::by_address, SortRule::by_station, SortRule::by_time,
                                SortRule::by_resolution}) {
        check_order(records, rule);
    }
    return 0;
}
