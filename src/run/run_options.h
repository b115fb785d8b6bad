// Everything a search run takes from its caller besides the window: where it searches and
// writes, the spreadsheet library it makes the workbook with, the network's limits, and how
// long its waits and its requests may last. The program passes what it was started with;
// tests and tools pass their own (short waits, so no test pays the run's pauses).
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "net/host_policy.h"
#include "net/probe_transfer.h"
#include "net/web_request.h"
#include "output/xl_library.h"

namespace strevo {

struct RunTimings {
    // The pause after the number of pages is announced, so the user can read it.
    std::chrono::milliseconds page_count_pause{2'000};
    // The pause before each page and each entry, in which the window reacts.
    std::chrono::milliseconds step_pause{1};
    PageTimeouts pages;
};

// The run history in the output folder: read before the files are written (what changed,
// the steady first), the run recorded after them.
struct HistoryUse {
    bool on = false;  // off: the folder's history is neither read nor touched
    std::string program_version;
    std::chrono::milliseconds busy_timeout{10'000};  // another run's write waited for at most
};

struct RunOptions {
    // "https://host[:port]" of the search site; empty when none is set.
    std::string search_base;
    // The folder the files go to.
    std::filesystem::path output_folder;
    LibraryFile library;
    // Transfers at once, in all and at first to one host and port.
    TransferLimits limits;
    ProbeLimits probes;
    RunTimings timings;
    HistoryUse history;
};

}  // namespace strevo
