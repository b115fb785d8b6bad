#include "platform/program_files.h"

#include "platform/file_path.h"

namespace strevo {

std::string_view library_file_name() { return "libxl.dll"; }
std::string_view cleanup_script_name() { return "del.bat"; }

// cmd reads a .bat in the console's code page, not ours: the script stays ASCII and the
// library's name comes as its argument. The script runs in its own folder, so both are
// named without the folder (%~nx0: the script's own name), which cmd could misread.
std::string cleanup_script_body(std::string_view) { return "@echo off\r\ndel \"%~1\"\r\ndel \"%~nx0\"\r\n"; }

std::vector<std::string> cleanup_script_arguments(std::string_view library_path) {
    return {text_from_path(path_from_text(library_path).filename())};
}

}  // namespace strevo
