/*
 * Builds the cleaned records that kept sources are written as, and holds the run's kept sources
 * beside a set of their addresses for the repeat test. It also picks the best sources of each
 * channel. keep adds to both the list and the set, while keep_only replaces only the list, so an
 * address left out by the best-per-channel rule still counts as a repeat.
 */
#include "results/kept_sources.h"

#include <algorithm>
#include <map>

#include "text/code_page.h"
#include "text/control_characters.h"
#include "text/text_search.h"

namespace strevo {

namespace {

// An empty field becomes unknown_text(), so no written field is blank.
std::string or_unknown(std::string text) {
    return text.empty() ? unknown_text() : text;
}

const std::string& full_width_comma() {
    // Built on first use and shared by every later call.
    static const std::string comma = gbk("，");
    return comma;
}

}  // namespace

std::string clean_channel(std::string_view channel) {
    return without_control_characters(text_replace_pairs(text_upper(channel), {{"-", ""}}));
}

SourceEntry kept_record(const SourceEntry& entry) {
    // The commas are replaced after cleaning, so "cctv-5,hd" becomes "CCTV5，HD". A channel made
    // only of "-" ends up empty and so becomes unknown.
    return {or_unknown(text_replace_pairs(clean_channel(entry.channel), {{",", full_width_comma()}})),
            entry.address, or_unknown(without_control_characters(entry.checked_at)),
            or_unknown(without_control_characters(entry.resolution))};
}

bool KeptSources::is_duplicate(std::string_view address) const {
    // The lookup is of the whole address, byte for byte.
    return addresses_.contains(std::string(address));
}

void KeptSources::keep(const SourceEntry& entry, int number, std::optional<MediaMeasure> media) {
    sources_.push_back({kept_record(entry), std::move(media), number});
    // The set holds the address as found, the same text is_duplicate is later asked about.
    addresses_.insert(entry.address);
}

std::vector<SourceEntry> KeptSources::records() const {
    std::vector<SourceEntry> records;
    records.reserve(sources_.size());
    for (const KeptSource& source : sources_) records.push_back(source.record);
    return records;
}

namespace {

// An unmeasured source counts as -1, below any measured speed, 0 included.
std::int64_t speed_of(const KeptSource& source) { return source.media ? source.media->bytes_per_second : -1; }

std::int64_t picture_area_of(const KeptSource& source) {
    if (!source.media || !source.media->picture) return 0;
    // The product is taken in 64 bits; a source without a measured picture counts as area 0.
    return std::int64_t{source.media->picture->width} * source.media->picture->height;
}

// Whether a plays better than b: faster, then a larger picture; the one found first wins a tie.
bool plays_better(const KeptSource& a, const KeptSource& b) {
    if (speed_of(a) != speed_of(b)) return speed_of(a) > speed_of(b);
    // With equal speed and area both directions answer false, so the stable sort keeps the order
    // found.
    return picture_area_of(a) > picture_area_of(b);
}

}  // namespace

BestChoice choose_best_per_channel(const std::vector<KeptSource>& sources, int best, const Steadiness& steadiness) {
    // A best of 0 or less keeps every source and leaves none out.
    if (best <= 0) return {sources, {}};
    // A source that kept playing run after run serves a player better than one that was fast
    // once: steadiness decides first, the measures only among equals.
    std::vector<int> steady(sources.size(), 0);
    if (steadiness) {
        // Without a steadiness function every count stays 0, and only the measures decide.
        for (size_t i = 0; i < sources.size(); ++i) steady[i] = steadiness(sources[i]);
    }
    std::map<std::string, std::vector<size_t>> by_channel;  // indexes, in the order found
    std::vector<bool> chosen(sources.size(), false);
    for (size_t i = 0; i < sources.size(); ++i) {
        // Sources without a channel's name may each be another channel: none displaces another.
        if (sources[i].record.channel == unknown_text()) {
            chosen[i] = true;
        } else {
            by_channel[sources[i].record.channel].push_back(i);
        }
    }
    for (auto& [channel, candidates] : by_channel) {
        std::stable_sort(candidates.begin(), candidates.end(),
                         [&](size_t a, size_t b) {
                             if (steady[a] != steady[b]) return steady[a] > steady[b];
                             return plays_better(sources[a], sources[b]);
                         });
        // Example: with best 2, a channel with three sources chosen by this ranking loses its
        // third, whose entry number goes into left_out.
        for (size_t k = 0; k < candidates.size() && k < static_cast<size_t>(best); ++k) chosen[candidates[k]] = true;
    }
    BestChoice choice;
    // The result keeps the order of sources, not the ranking.
    for (size_t i = 0; i < sources.size(); ++i) {
        if (chosen[i]) {
            choice.chosen.push_back(sources[i]);
        } else {
            choice.left_out.push_back(sources[i].number);
        }
    }
    return choice;
}

}  // namespace strevo
