// Steps a keyword run and a lineup run take alike.
#pragma once

#include <optional>
#include <string>

#include "net/transfer_engine.h"
#include "output/run_report.h"
#include "run/entry_rules.h"

namespace strevo {

// What keeps a first page from telling the total, when it is the site and not the search
// term, in the words of the box; none when the page can be read.
std::optional<std::string> site_problem(const TransferResult& first_page);

// What the address rule alone makes of an entry, as the report says it.
EntryOutcome outcome_of(EntryFate fate);

}  // namespace strevo
