// Placing the spreadsheet library beside the program at start, and the clean-up script
// that removes it (and then itself) once the program has ended.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/command_line.h"
#include "output/xl_binding.h"
#include "seams/run_view.h"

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

// Whether a new file can be made in the folder: a temporary file is created and removed.
bool folder_takes_new_files(std::string_view folder);

// Places the program's files at start. Empty when the program can go on, also when only
// the library file could not be rewritten because another running copy holds it; otherwise
// the message for the user, naming the folder: nothing could be written there, so no run
// could save its files either.
std::string prepare_run_folder(std::string_view run_dir);

// What keeps the window from opening: the message for the user and the program's exit code.
struct StartProblem {
    std::string message;
    int exit_code = 0;
};

// A refused command line (exit code 2), or a run folder that takes no file (exit code 1);
// none when the window can open, the program's files then placed in the run directory.
std::optional<StartProblem> start_problem(const StartChoice& choice, std::string_view run_dir);

// Writes the library file again when it is missing; for the binding, before it loads.
void restore_library(const std::string& path);

// How a started script shows itself: hidden means no window or terminal, output discarded.
// The other modes of a shell (minimised, maximised) have no use for a script.
enum class ShowMode { normal, hidden };

// Starts a script through the system's shell, detached from the program. A nonempty
// parameters text is the script's one argument. Returns whether it was started.
bool shell_open(std::string_view file, std::string_view parameters, ShowMode show);

// The program's answer to a spreadsheet library it cannot use: shows the message naming
// what is missing, then ends with exit code -1.
[[noreturn]] void end_for_library_failure(const XlLoadError& error,
                                          const std::function<void(const std::string& message)>& show);

// Prepares the spreadsheet library's first load: its file is put back if it has gone, and
// a library that cannot be used is told in a message box of the window, which then ends
// the program.
void handle_library_loading(RunView& view);

// Starts the clean-up script of the run directory, hidden: once the program has ended,
// the library file and the script are gone.
bool start_cleanup(std::string_view run_dir);

// Ends the program at once, with exit code 0, from wherever it is (also from inside a
// run's wait): starts the clean-up script hidden, which removes the library file after the
// program is gone. Files are only ever written whole, so none is left half written.
[[noreturn]] void end_program(std::string_view run_dir);

}  // namespace strevo
