// One search run, from the button press to the last status text: the first page for the
// total, every result page, the entries filtered (and probed when chosen), ordered, and
// the files written. Each setting is read from the view when it is used; every wait lets
// the window react, so a click during a wait runs a whole further search first.
#pragma once

#include "run/run_options.h"
#include "seams/run_view.h"

namespace strevo {

// Where a run ended. The view has been told already (status line, message box); the
// caller decides what else follows: the window waits for the next click, the command line
// ends with an exit code of its own for each.
enum class RunOutcome {
    files_written,
    empty_keyword,
    no_site,           // no search site is set
    site_unreachable,  // no answer, too slow an answer, or a request sent round in circles
    no_results,
    nothing_kept,
    files_not_written,
    library_unusable,  // the spreadsheet library is missing or lacks a function
    bad_lineup,        // the lineup file cannot serve: missing, not text, no channel, …
};

RunOutcome run_search(RunView& view, const RunOptions& options);

}  // namespace strevo
