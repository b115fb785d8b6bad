// Steps a keyword run and a lineup run take alike.
#pragma once

#include <optional>
#include <string>

#include "net/transfer_engine.h"
#include "output/file_failures.h"
#include "output/run_report.h"
#include "results/entry_record.h"
#include "run/probe_ahead.h"
#include "run/run_options.h"
#include "run/run_search.h"
#include "seams/run_view.h"

namespace strevo {

// A box titled 出错了！ with the error icon.
void show_error(RunView& view, const std::string& message);
// Ends the run at a stage that found nothing to write: the line says the program waits.
RunOutcome stop(RunView& view, RunOutcome outcome, const std::string& message, MessageIcon icon);
// A set of files that could not be written: the status line and a box name the file and why.
RunOutcome tell_unwritten(RunView& view, const FileFailure& failure);

// What keeps a first page from telling the total, when it is the site and not the search
// term, in the words of the box; none when the page can be read.
std::optional<std::string> site_problem(const TransferResult& first_page);

// Decides the walk's entry `row.number` of `entries`: its outcome by the address rules and,
// while checking is on, by its probe's verdict; the status line says which entry it is.
void decide_entry(RunView& view, const RunTimings& timings, ProbeAhead& probes, const FoundSource& source,
                  const KeptSources& kept, const std::string& entries, EntryReport& row);

}  // namespace strevo
