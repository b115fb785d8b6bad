// The files the program keeps beside itself while it runs: the spreadsheet library and the
// clean-up script that removes it (and then itself) once the program has ended.
//
// Any number of Strevo processes, windows and unattended runs, may run from one folder at
// once or one after another. They take turns at placing and letting go of the files (a
// lock the system releases when its holder ends); each holds the script as long as it runs,
// so the last one out can tell that it is the last: its script removes the files, and
// holds the folder's turn until it has, so no newer process sees its files go.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "output/xl_library.h"
#include "platform/folder_lock.h"

namespace strevo {

// run directory / "libxl.so" and run directory / "del.sh" (libxl.dll and del.bat on Windows).
std::filesystem::path library_path(const std::filesystem::path& run_dir);
std::filesystem::path cleanup_script_path(const std::filesystem::path& run_dir);

// The script's bytes: delete the library file, then the script itself. Whatever the run
// directory is called (blanks, quotes, $ or %), the script deletes exactly these files.
std::string cleanup_script_text(const std::filesystem::path& run_dir);

// The library the runs make their workbooks with: the file placed in the run directory,
// with the image the program carries to put it back.
LibraryFile program_library(const std::filesystem::path& run_dir);

// One process's share in the files of its folder.
class ProgramFiles {
  public:
    ProgramFiles() = default;
    ~ProgramFiles() { let_go(); }
    ProgramFiles(const ProgramFiles&) = delete;
    ProgramFiles& operator=(const ProgramFiles&) = delete;

    // Places the script, then the library file, each written whole and read back (the
    // first Strevo of the folder writes them, a later one finds them there), and holds them.
    // None when the program can go on. Otherwise the message for the user, naming the file
    // or the folder and why; nothing is left behind then, and above all no library file
    // without a script to remove it. What processes that are gone left half written is
    // removed first, when no other Strevo of the folder runs.
    std::optional<std::string> place(const std::filesystem::path& run_dir);

    // Lets go of the files. The last Strevo of the folder to do so starts the clean-up
    // script, hidden: once the program has ended, the library file and the script are gone.
    // For good: the files are not placed again after it.
    void let_go();

  private:
    std::mutex mutex_;
    std::filesystem::path run_dir_;
    HeldFile script_;
    HeldFile library_;
    bool placed_ = false;
    bool gone_ = false;
};

// The program's own share, placed at its start.
ProgramFiles& program_files();

// Ends the program at once with the exit code, from wherever it is (also from inside a
// run's wait): lets go of the program's files, which the last Strevo of the folder's
// clean-up script removes after the program is gone. Files are only ever written whole, so
// none is left half written.
[[noreturn]] void end_program(int exit_code);

// The same, from a thread other than the one doing the work (a stop request): a set of files
// being saved is saved whole first, so the program leaves no set half replaced.
[[noreturn]] void stop_program(int exit_code);

}  // namespace strevo
