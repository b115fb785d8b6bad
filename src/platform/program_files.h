// The files the program keeps beside itself while it runs: the spreadsheet library, and the
// script that deletes it (and then itself) once the program has ended.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace strevo {

// "libxl.so" / "libxl.dll".
std::string_view library_file_name();
// "del.sh" / "del.bat".
std::string_view cleanup_script_name();

// The script's bytes, for the library file at library_path.
std::string cleanup_script_body(const std::filesystem::path& library_path);
// What the script is started with, for that library file.
std::vector<std::filesystem::path> cleanup_script_arguments(
    const std::filesystem::path& library_path);

}  // namespace strevo
