/*
 * Compares one run's listed sources with the search's earlier runs. Each listed row gets a change
 * and counts of how often its address was kept and listed, this run included. Addresses kept last
 * time but not listed now are reported as vanished, with their past counts only.
 */
#include "history/changes.h"

#include <unordered_set>

namespace strevo {
namespace {

SourceChange change_of(const SourcePast& before, bool row_kept, bool address_kept) {
    if (row_kept) {
        if (!before.ever_kept) return SourceChange::fresh;
        return before.kept_last_time() ? SourceChange::same : SourceChange::back;
    }
    // An unkept row is dropped only when no other row of its address was kept now and the address
    // was kept last time; otherwise it is unchanged.
    return !address_kept && before.kept_last_time() ? SourceChange::dropped : SourceChange::same;
}

}  // namespace

RunChanges compare_with_past(const SearchPast& past, const std::vector<ListedSource>& listed) {
    std::unordered_set<std::string> listed_now;
    std::unordered_set<std::string> kept_now;
    for (const ListedSource& source : listed) {
        listed_now.insert(source.address);
        if (source.kept) kept_now.insert(source.address);
    }
    // This run is one of the last ten: the nine before it count with it.
    constexpr int before = recent_runs - 1;
    RunChanges changes;
    for (const ListedSource& source : listed) {
        const SourcePast& was = past.of(source.address);
        const bool address_kept = kept_now.contains(source.address);
        const SourceChange change = change_of(was, source.kept, address_kept);
        changes.fresh += change == SourceChange::fresh;
        changes.dropped += change == SourceChange::dropped;
        changes.sources.push_back(
            {change, {was.kept_in_last(before) + (address_kept ? 1 : 0), was.listed_in_last(before) + 1}});
    }
    for (const SourceEntry& entry : past.kept_last_time) {
        if (listed_now.contains(entry.address)) continue;
        const SourcePast& was = past.of(entry.address);
        changes.vanished.push_back({entry, {was.kept_in_last(before), was.listed_in_last(before)}});
    }
    return changes;
}

}  // namespace strevo
