/*
 * Reads the complete entries of the result lists into records and found sources. It then applies
 * the rules that pass an entry over before any probe, and turns each such fate into the outcome
 * the report shows.
 */
#include "results/entry_record.h"

#include "results/kept_sources.h"

namespace strevo {

SourceEntry found_entry(const ResultLists& lists, int i) {
    // Entry numbers start at 1, so entry 1 reads index 0 of each list, while resolution takes the
    // 1-based number itself.
    const auto at = static_cast<size_t>(i - 1);
    return {lists.names[at], lists.addresses[at], lists.times[at], lists.resolution(i)};
}

std::vector<FoundSource> found_sources(const ResultLists& lists) {
    std::vector<FoundSource> sources;
    // Both the reserve and the loop stop at the complete entries, so a list cut short leaves no
    // half entry.
    sources.reserve(static_cast<size_t>(lists.complete_entry_count()));
    for (int i = 1; i <= lists.complete_entry_count(); ++i)
        sources.push_back(read_found_source(lists.addresses[static_cast<size_t>(i - 1)]));
    return sources;
}

bool fits_family(const FoundSource& source, FamilyRule rule) {
    switch (rule) {
        case FamilyRule::ipv6_only: return source.ipv6;
        case FamilyRule::ipv4_only: return !source.ipv6;
        case FamilyRule::all: break;
    }
    // Only all is left to reach this line, and it keeps both families.
    return true;
}

EntryFate entry_fate(const FoundSource& source, const KeptSources& kept, FamilyRule family) {
    // The order of the tests decides the fate of a source that fails several: an address that is
    // no stream is never a repeat, and a repeat is reported as one even when it is also of the
    // other family.
    if (!source.is_stream) return EntryFate::not_a_stream;
    if (kept.is_duplicate(source.address)) return EntryFate::repeat;
    if (!fits_family(source, family)) return EntryFate::other_family;
    return EntryFate::candidate;
}

EntryOutcome outcome_of(EntryFate fate) {
    switch (fate) {
        case EntryFate::not_a_stream: return EntryOutcome::skipped;
        case EntryFate::repeat: return EntryOutcome::repeat;
        case EntryFate::other_family: return EntryOutcome::other_family;
        case EntryFate::candidate: break;
    }
    // Only a candidate arrives here; it counts as kept until its probe says otherwise elsewhere.
    return EntryOutcome::kept;
}

}  // namespace strevo
