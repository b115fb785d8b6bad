// Placing the spreadsheet library beside the program at start, and the clean-up script
// that removes it (and then itself) once the program has ended.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "output/xl_binding.h"

namespace strevo {

// The library's file image, carried inside the program.
std::string_view library_image();

// run directory + "/libxl.so" and run directory + "/del.sh" (libxl.dll and del.bat on
// Windows).
std::string library_path(std::string_view run_dir);
std::string cleanup_script_path(std::string_view run_dir);

// The script's text: delete the library file, then the script itself. Whatever the run
// directory is called (blanks, quotes, $ or %), the script deletes exactly these files.
std::string cleanup_script_text(std::string_view run_dir);

// Writes the library file and the script; false when either could not be written (a copy
// of the program that cannot rewrite the library goes on with the file that is there).
bool place_program_files(std::string_view run_dir);

// Writes the library file again when it is missing; for the binding, before it loads.
void restore_library(const std::string& path);

// Starts a script through the system's shell, detached from the program. show_mode 1
// runs it hidden: no window or terminal, output discarded. A nonempty parameters text is
// the script's one argument. Returns whether it was started.
bool shell_open(std::string_view file, std::string_view parameters, int show_mode);

// The program's answer to a spreadsheet library it cannot use: shows the message naming
// what is missing, then ends with exit code -1.
[[noreturn]] void end_for_library_failure(const XlLoadError& error,
                                          const std::function<void(const std::string& message)>& show);

// Starts the clean-up script of the run directory, hidden: once the program has ended,
// the library file and the script are gone.
bool start_cleanup(std::string_view run_dir);

}  // namespace strevo
