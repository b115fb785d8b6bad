// The run history's cost, for strevo-measure-run history.
#pragma once

#include <filesystem>

namespace strevo::bench {

// Prints the table; whether the target was met.
bool measure_history_cost(const std::filesystem::path& dir);

}  // namespace strevo::bench
