#include "platform/program_files.h"

#include "platform/file_path.h"

namespace strevo {

std::string_view library_file_name() { return "libxl.dll"; }
std::string_view cleanup_script_name() { return "del.bat"; }

// cmd reads a .bat in the console's code page, not ours: the script stays ASCII and the
// library's name comes as its argument. %~f0 is the script's own full name.
std::string cleanup_script_body(std::string_view) { return "@echo off\r\ndel \"%~1\"\r\ndel \"%~f0\"\r\n"; }

std::vector<std::string> cleanup_script_arguments(std::string_view library_path) {
    return {text_from_path(path_from_text(library_path).filename())};
}

}  // namespace strevo
