// What changed since the last run of a search, source by source, and how steadily each
// source kept playing over the last runs.
#pragma once

#include <string>
#include <vector>

#include "history/run_history.h"

namespace strevo {

enum class SourceChange {
    same,
    fresh,    // kept now, never kept before in this search
    back,     // kept now, kept before, but not last time
    dropped,  // kept last time, not now
};

// A source of this run: its address (code page 936) and whether the run kept it.
struct ListedSource {
    std::string address;
    bool kept = false;
};

// Of the last `recent_runs` runs of the search, this one included: how many listed the
// source and how many of those kept it.
struct RecentRecord {
    int kept = 0;
    int listed = 0;
};

struct SourceStanding {
    SourceChange change = SourceChange::same;
    RecentRecord recent;
};

// A source kept last time that the site no longer lists, with the fields it had then.
struct VanishedSource {
    SourceEntry entry;
    RecentRecord recent;
};

struct RunChanges {
    std::vector<SourceStanding> sources;  // one for each listed source, in their order
    std::vector<VanishedSource> vanished;
    int fresh = 0;
    int dropped = 0;
};

// This run's listing against the earlier runs. A source listed more than once counts as
// kept when any of its rows was kept, so a repeat is never called dropped.
RunChanges compare_with_past(const SearchPast& past, const std::vector<ListedSource>& listed);

}  // namespace strevo
