#include "platform/run_directory.h"

#include <filesystem>

#include "platform/file_path.h"

namespace strevo {

std::string run_directory() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return ".";
    return text_from_path(program.parent_path());
}

}  // namespace strevo
