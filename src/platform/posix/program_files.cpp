#include "platform/program_files.h"

#include "platform/file_path.h"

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

// The script runs in the file system's encoding, UTF-8, with the path quoted for the shell,
// so blanks, quotes and $ in the folder's name are safe.
std::string cleanup_script_body(std::string_view library_path) {
    return "rm -f -- " + shell_quoted(path_from_text(library_path).string()) + "\n\nrm -f -- \"$0\"\n";
}

std::vector<std::string> cleanup_script_arguments(std::string_view) { return {}; }

}  // namespace strevo
