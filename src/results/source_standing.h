// What the run history says of a source against the earlier runs of the same search: how
// it changed since the last run, and how steadily it kept playing. The history works it out;
// the report writes it (变化, 近10次, and a 消失 row for each source gone from the site).
#pragma once

#include "results/entry_record.h"

namespace strevo {

enum class SourceChange {
    same,     // as last time (变化 empty)
    fresh,    // kept now, never kept before in this search (新)
    back,     // kept now, kept before, but not last time (恢复)
    dropped,  // kept last time, not now (失效)
};

// Of the last runs of the search, this one included: how many listed the source and how
// many of those kept it (近10次).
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

}  // namespace strevo
