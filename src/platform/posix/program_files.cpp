#include "platform/program_files.h"

namespace strevo {
namespace {

// A shell word that stands for exactly these bytes.
std::string shell_quoted(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

}  // namespace

std::string_view library_file_name() { return "libxl.so"; }
std::string_view cleanup_script_name() { return "del.sh"; }

// The path goes into the script byte for byte as the file system has it, quoted for the
// shell, so blanks, quotes and $ in the folder's name are safe. One rm, in the shell's
// place, removes the library and then the script.
std::string cleanup_script_body(const std::filesystem::path& library_path) {
    return "exec rm -f -- " + shell_quoted(library_path.native()) + " \"$0\"\n";
}

std::vector<std::filesystem::path> cleanup_script_arguments(const std::filesystem::path&) {
    return {};
}

}  // namespace strevo
