// Everything a search run takes from its caller besides the window: where it searches and
// writes, the spreadsheet library it makes the workbook with, and the network's limits.
// The program passes what it was started with; tests and tools pass their own.
#pragma once

#include <filesystem>
#include <string>

#include "net/transfer_engine.h"
#include "net/web_request.h"
#include "output/xl_library.h"

namespace strevo {

struct RunOptions {
    // "https://host[:port]" of the search site; empty when none is set.
    std::string search_base;
    // The folder the files go to.
    std::filesystem::path output_folder;
    LibraryFile library;
    // Transfers at once, in all and at first to one host and port.
    TransferLimits limits;
    // How many probes may run ahead of the entry being checked; 0 probes each on its turn.
    int lookahead = 64;
    PageTimeouts page_timeouts;
};

}  // namespace strevo
