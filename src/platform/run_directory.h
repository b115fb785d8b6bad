// Where the program file is: the folder the program keeps its library, its clean-up script
// and its output in.
#pragma once

#include <filesystem>

namespace strevo {

// The folder of the running program as the system names it (UTF-8 on Linux, UTF-16 on
// Windows), whatever characters it holds; "." when the system does not say.
std::filesystem::path run_directory();

}  // namespace strevo
