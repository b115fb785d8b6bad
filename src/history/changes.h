// What changed since the last run of a search, source by source, and how steadily each
// source kept playing over the last runs.
#pragma once

#include <string>
#include <vector>

#include "history/run_history.h"
#include "results/source_standing.h"

namespace strevo {

// A source of this run: its address (code page 936) and whether the run kept it.
struct ListedSource {
    std::string address;
    bool kept = false;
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
