/*
 * Turns argc and argv into the arguments after the program's name, and reads one environment
 * variable. For example, argc 3 with {"strevo","-a","b"} gives {"-a","b"}, and argc 0 or 1 gives
 * an empty vector.
 */
#include "platform/program_arguments.h"

#include <cstdlib>

namespace strevo {

std::vector<std::string> program_arguments(int argc, char** argv) {
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

std::optional<std::string> environment_variable(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable gives nullopt, while a variable set to nothing gives "".
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

}  // namespace strevo
