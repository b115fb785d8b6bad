// One search run (a keyword's or a lineup's), measured in a process of its own: the measuring program starts
// itself again in its one-run mode, which performs one run_search (or run_lineup) with the window's event
// loop and a 10 ms timer that records how late it fires (the longest gap between two turns
// of the event loop), and tells back what it measured. The sites and stream servers stay in
// the measuring program, so the run's peak memory is the run's alone.
#pragma once

#include <filesystem>
#include <string>

#include "run/run_search.h"

namespace strevo::bench {

struct RunRequest {
    std::string site;              // "https://127.0.0.1:PORT"
    std::string keyword;           // UTF-8
    int pages = 30;                // as typed into the window
    bool one_at_a_time = false;    // else with the engine's own limits
    std::filesystem::path folder;  // the files go here; emptied first
    bool measure = false;          // with the media step
    bool check = true;             // off: nothing probed
    std::filesystem::path lineup;  // a lineup file: the lineup's searches instead of the keyword's
};

struct RunMeasurement {
    bool completed = false;  // the run's process ended and told all of this
    double seconds = 0;
    double longest_gap_ms = 0;
    std::string gap_status;  // the status line when the longest gap ended, in UTF-8
    RunOutcome outcome = RunOutcome::nothing_kept;
    double peak_mib = 0;  // the run's process at its largest (resident)
    double read_mib = 0;  // bytes the run received from the network (answers' headers and bodies)
};

RunMeasurement measure_in_child(const RunRequest& request);

// The one-run mode: whether the program was started in it, and the mode itself (its exit
// code is the program's).
bool is_one_run(int argc, char** argv);
int one_run(int argc, char** argv);

}  // namespace strevo::bench
