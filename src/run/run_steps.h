// Steps a keyword run and a lineup run take alike.
#pragma once

#include <optional>
#include <string>

#include "net/transfer_engine.h"
#include "output/run_report.h"
#include "results/entry_record.h"
#include "run/probe_ahead.h"
#include "run/run_options.h"
#include "seams/run_view.h"

namespace strevo {

// What keeps a first page from telling the total, when it is the site and not the search
// term, in the words of the box; none when the page can be read.
std::optional<std::string> site_problem(const TransferResult& first_page);

// Decides the walk's entry `row.number` of `entries`: its outcome by the address rules and,
// while checking is on, by its probe's verdict; the status line says which entry it is.
void decide_entry(RunView& view, const RunTimings& timings, ProbeAhead& probes, const FoundSource& source,
                  const KeptSources& kept, const std::string& entries, EntryReport& row);

}  // namespace strevo
