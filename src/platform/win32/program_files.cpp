#include "platform/program_files.h"

namespace strevo {

std::string_view library_file_name() { return "libxl.dll"; }
std::string_view cleanup_script_name() { return "del.bat"; }

// cmd reads a .bat in the console's code page, not ours: the script stays ASCII and the
// library's name comes as its argument. The script runs in its own folder, so both are
// named without the folder (%~nx0: the script's own name), which cmd could misread.
std::string cleanup_script_body(const std::filesystem::path&) {
    return "@echo off\r\ndel \"%~1\"\r\ndel \"%~nx0\"\r\n";
}

std::vector<std::filesystem::path> cleanup_script_arguments(
    const std::filesystem::path& library_path) {
    return {library_path.filename()};
}

}  // namespace strevo
