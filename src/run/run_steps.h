// Steps a keyword run and a lineup run take alike.
#pragma once

#include <optional>
#include <string>

#include "net/transfer_engine.h"
#include "output/run_report.h"

namespace strevo {

// What keeps a first page from telling the total, when it is the site and not the search
// term, in the words of the box; none when the page can be read.
std::optional<std::string> site_problem(const TransferResult& first_page);

}  // namespace strevo
