// The files the program keeps beside itself while it runs: the spreadsheet library, placed
// at every start, and the clean-up script that removes it (and then itself) once the
// program has ended.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "output/xl_library.h"

namespace strevo {

// run directory + "/libxl.so" and run directory + "/del.sh" (libxl.dll and del.bat on
// Windows).
std::string library_path(std::string_view run_dir);
std::string cleanup_script_path(std::string_view run_dir);

// The script's text: delete the library file, then the script itself. Whatever the run
// directory is called (blanks, quotes, $ or %), the script deletes exactly these files.
std::string cleanup_script_text(std::string_view run_dir);

// The library the runs make their workbooks with: the file placed in the run directory,
// with the image the program carries to put it back.
LibraryFile program_library(std::string_view run_dir);

// Places the script, then the library file, each written whole and read back. None when
// the program can go on, also when only the library file could not be rewritten because
// another running copy holds it (the file there is the same). Otherwise the message for
// the user, naming the file or the folder and why; nothing is left behind then, and above
// all no library file without a script to remove it.
std::optional<std::string> place_program_files(std::string_view run_dir);

// Starts the clean-up script of the run directory, hidden: once the program has ended,
// the library file and the script are gone.
bool start_cleanup(std::string_view run_dir);

// Ends the program at once with the exit code, from wherever it is (also from inside a
// run's wait): starts the clean-up script hidden, which removes the library file after the
// program is gone. Files are only ever written whole, so none is left half written.
[[noreturn]] void end_program(std::string_view run_dir, int exit_code);

// What a failed write of one of the program's files is told as: "磁盘已满" and the like.
std::string write_failure_cause(const std::error_code& error);

}  // namespace strevo
