// The program from its start to its end, the same for the Qt window, the Win32 window and
// the unattended command line: the command line read, the usage or version told, a refused
// start told, the program's files placed beside it, the front-end's work done, the files
// removed again.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "run/run_options.h"
#include "run/run_search.h"
#include "seams/run_view.h"

namespace strevo {

// What the program works with once it has started.
struct ProgramSetup {
    std::filesystem::path run_dir;  // the program's folder
    RunOptions run_options;         // site, output folder, library
    SearchRequest search;           // the unattended program's search
};

class Frontend {
  public:
    virtual ~Frontend() = default;

    virtual ProgramKind kind() const = 0;
    // The usage or the version, asked for on the command line (code page 936).
    virtual void tell(const std::string& text) = 0;
    // What keeps the program from its work: on standard error, and in a box where there is
    // a screen to show one.
    virtual void tell_start_problem(const std::string& message) = 0;
    // The program is going to work: called before its files are placed, so that a stop
    // signal from then on ends it as its window's close button does.
    virtual void prepare() {}
    // The window until it closes, or the one unattended run; the program's exit code.
    virtual int work(const ProgramSetup& setup) = 0;
};

struct ProgramStart {
    std::vector<std::string> arguments;        // UTF-8, after the program's name
    std::optional<std::string> site_variable;  // STREVO_SITE, UTF-8
};

// Exit codes of a start that did not get to the front-end's work: the arguments or
// strevo.ini refused; the program's files beside it could not be placed or read.
inline constexpr int exit_refused_arguments = 2;
inline constexpr int exit_run_folder_unwritable = 1;

int run_program(Frontend& frontend, const ProgramStart& start);

// A click on the window's button: one run. A spreadsheet library the run cannot use ends
// the program, with exit code -1, once the user has read why.
void run_from_window(RunView& view, const ProgramSetup& setup);

}  // namespace strevo
