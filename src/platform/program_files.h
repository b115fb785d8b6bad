// The files the program keeps beside itself while it runs: the spreadsheet library, and the
// script that deletes it (and then itself) once the program has ended.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace strevo {

// "libxl.so" / "libxl.dll".
std::string_view library_file_name();
// "del.sh" / "del.bat".
std::string_view cleanup_script_name();

// The script's text, for the library file at library_path (a code-page-936 text).
std::string cleanup_script_body(std::string_view library_path);
// What the script is started with, for that library file.
std::vector<std::string> cleanup_script_arguments(std::string_view library_path);

}  // namespace strevo
