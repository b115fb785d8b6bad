/*
 * Names the program's folder by reading the /proc/self/exe link to the running file; any error, or
 * a name with no parent, gives ".".
 */
#include "platform/run_directory.h"

namespace strevo {

std::filesystem::path run_directory() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !program.has_parent_path()) return ".";
    return program.parent_path();
}

}  // namespace strevo
