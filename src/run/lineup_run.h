// A whole lineup in one run: the lineup file read (a bad one refused before any request),
// each channel searched by its terms one search after another, the entries walked in the
// order found while their probes run ahead across the searches, each source given to the
// lineup channel its name is, and one set of files named after the lineup file, in the
// lineup's groups and order.
#pragma once

#include <filesystem>
#include <string>

#include "lineup/lineup_file.h"
#include "run/run_options.h"
#include "run/run_search.h"
#include "seams/run_view.h"

namespace strevo {

RunOutcome run_lineup(RunView& view, const RunOptions& options, const std::filesystem::path& lineup_file);

// What is wrong with a lineup file that cannot serve, naming the file and, where it
// applies, the line.
std::string lineup_problem_message(const LineupRead& read, const std::filesystem::path& file);

// The end's status line: how many of the lineup's channels have sources, and the first few
// of those without.
std::string lineup_done_text(const std::vector<std::string>& unserved, int channels);

}  // namespace strevo
