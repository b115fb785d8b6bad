// What the program was started with, as UTF-8 on every system: its arguments and the
// environment variables it reads.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace strevo {

// The arguments after the program's name. On Windows they are read from the system's own
// UTF-16 command line, so `argv` is not needed there.
std::vector<std::string> program_arguments(int argc, char** argv);

// The variable's value; none when it is not set.
std::optional<std::string> environment_variable(const char* name);

}  // namespace strevo
