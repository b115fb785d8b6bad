// Placing the spreadsheet library beside the program at start, and the clean-up script
// that removes it (and then itself) once the program has ended.
#pragma once

#include <string>
#include <string_view>

namespace strevo {

// The library's file image, carried inside the program.
std::string_view library_image();

// run directory + "/libxl.so" and run directory + "/del.sh".
std::string library_path(std::string_view run_dir);
std::string cleanup_script_path(std::string_view run_dir);

// The script's text: delete the library file, then the script itself. The path is quoted
// for the shell, so blanks, quotes and $ in the run directory are safe.
std::string cleanup_script_text(std::string_view run_dir);

// Writes the library file and the script; false when either could not be written (a copy
// of the program that cannot rewrite the library goes on with the file that is there).
bool place_program_files(std::string_view run_dir);

// Whether a new file can be made in the folder: a temporary file is created and removed.
bool folder_takes_new_files(std::string_view folder);

// Places the program's files at start. Empty when the program can go on, also when only
// the library file could not be rewritten because another running copy holds it; otherwise
// the message for the user, naming the folder: nothing could be written there, so no run
// could save its files either.
std::string prepare_run_folder(std::string_view run_dir);

// Writes the library file again when it is missing; for the binding, before it loads.
void restore_library(const std::string& path);

// Starts a file through the shell with /bin/sh, detached from the program. show_mode 1
// runs it hidden: no terminal, output discarded. Returns whether it was started.
bool shell_open(std::string_view file, std::string_view parameters, int show_mode);

// Ends the program at once, with exit code 0, from wherever it is (also from inside a
// run's wait): starts the clean-up script hidden, which removes the library file after the
// program is gone. Files are only ever written whole, so none is left half written.
[[noreturn]] void end_program(std::string_view run_dir);

}  // namespace strevo
