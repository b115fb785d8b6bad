/*
 * Orders plain texts and kept sources by inserting indexes into a growing list with a halving
 * search, comparing upper-cased texts. The orders of records compare joined keys of their fields.
 * The speed order uses a stable sort on the measures instead. ordered_records wraps bare records
 * in sources without measures so that they take the same path.
 */
#include "results/sorting.h"

#include <algorithm>
#include <cstdint>

#include "text/text_search.h"

namespace strevo {
namespace {

std::string join4(std::string_view a, std::string_view b, std::string_view c, std::string_view d) {
    std::string key;
    // The extra 3 is for the three commas.
    key.reserve(a.size() + b.size() + c.size() + d.size() + 3);
    key.append(a).append(",").append(b).append(",").append(c).append(",").append(d);
    return key;
}

// The insertion order of sort_texts as indexes into texts; moving indexes instead of
// texts keeps the quadratic insertion cheap for tens of thousands of lines.
std::vector<uint32_t> halving_insertion_order(const std::vector<std::string>& texts) {
    std::vector<std::string> folded;
    folded.reserve(texts.size());
    // Each text is folded once here rather than at every comparison.
    for (const auto& text : texts) folded.push_back(text_upper(text));
    const auto less = [&](uint32_t a, uint32_t b) { return folded[a] < folded[b]; };

    std::vector<uint32_t> result;
    result.reserve(texts.size());
    for (uint32_t x = 0; x < texts.size(); ++x) {
        // A text not below the last goes at the end, so input that is already sorted costs one
        // comparison per text and keeps the order of equal texts.
        if (result.empty() || !less(x, result.back())) {
            result.push_back(x);
            continue;
        }
        // A text not above the first, an equal one included, goes before it.
        if (!less(result.front(), x)) {
            result.insert(result.begin(), x);
            continue;
        }
        // Positions are 1-based as in the description of the search.
        size_t low = 1;
        size_t high = result.size();
        size_t mid = (low + high) / 2;
        while (high - low >= 2) {
            // This test compares the raw texts, not the folded ones, so texts equal but for case
            // keep searching.
            if (texts[x] == texts[result[mid - 1]]) break;  // the same bytes: stop here
            if (less(x, result[mid - 1])) {
                high = mid;
            } else {
                low = mid;
            }
            mid = (low + high) / 2;
        }
        // Example: with folded "A", "C", "E" and x "D": low 1, high 3, mid 2; "D" is not below
        // "C", so low becomes 2 and mid 2. Since "C" is below "D", at is 2 and the result is "A",
        // "C", "D", "E".
        const size_t at = less(result[mid - 1], x) ? mid : mid - 1;
        result.insert(result.begin() + static_cast<std::ptrdiff_t>(at), x);
    }
    return result;
}

}  // namespace

void sort_texts(std::vector<std::string>& texts, bool descending) {
    const std::vector<uint32_t> order = halving_insertion_order(texts);
    std::vector<std::string> sorted;
    sorted.reserve(texts.size());
    // order is a permutation of the indexes, so each text is moved from exactly once.
    for (const uint32_t i : order) sorted.push_back(std::move(texts[i]));
    texts = std::move(sorted);
    // Reversing the ascending result also reverses the order of ties.
    if (descending) reverse_texts(texts);
}

void reverse_texts(std::vector<std::string>& texts) {
    const size_t n = texts.size();
    // With an odd count the middle text stays where it is.
    for (size_t i = 0; i < n / 2; ++i) std::swap(texts[i], texts[n - 1 - i]);
}

std::string sort_key(const SourceEntry& r, SortRule rule) {
    switch (rule) {
        case SortRule::by_station:
        // Both fall through to the channel-first key; ordered_sources never asks for a key under
        // by_speed.
        case SortRule::by_speed: break;
        case SortRule::by_address: return join4(r.address, r.channel, r.checked_at, r.resolution);
        case SortRule::by_time: return join4(r.checked_at, r.channel, r.address, r.resolution);
        case SortRule::by_resolution: return join4(r.resolution, r.channel, r.address, r.checked_at);
    }
    return join4(r.channel, r.address, r.checked_at, r.resolution);
}

std::vector<KeptSource> ordered_sources(const std::vector<KeptSource>& sources, SortRule rule) {
    std::vector<KeptSource> ordered;
    ordered.reserve(sources.size());
    if (rule == SortRule::by_speed) {
        ordered = sources;
        const auto speed = [](const KeptSource& s) { return s.media ? s.media->bytes_per_second : -1; };
        std::stable_sort(ordered.begin(), ordered.end(),
                         [&](const KeptSource& a, const KeptSource& b) { return speed(a) > speed(b); });
        return ordered;
    }
    std::vector<std::string> keys;
    keys.reserve(sources.size());
    for (const KeptSource& source : sources) keys.push_back(sort_key(source.record, rule));
    std::vector<uint32_t> order = halving_insertion_order(keys);
    // The ascending order is reversed, so the latest time comes first and sources with equal keys
    // also come out reversed.
    if (rule == SortRule::by_time) std::reverse(order.begin(), order.end());
    for (const uint32_t i : order) ordered.push_back(sources[i]);
    return ordered;
}

std::vector<SourceEntry> ordered_records(const std::vector<SourceEntry>& records, SortRule rule) {
    std::vector<KeptSource> sources;
    sources.reserve(records.size());
    // Without measures, by_speed sees every record at -1 and returns them in the order given.
    for (const SourceEntry& record : records) sources.push_back({.record = record});
    std::vector<SourceEntry> ordered;
    ordered.reserve(records.size());
    for (KeptSource& source : ordered_sources(sources, rule)) ordered.push_back(std::move(source.record));
    return ordered;
}

}  // namespace strevo
