// The unattended program: one search with the settings of its command line, each status
// text a line on standard error, and an exit code for how the run ended. For runs from cron
// or a task scheduler, on a machine without a screen.
#pragma once

#include "app/controls.h"
#include "app/run_program.h"

namespace strevo {

// The command line's search as the window's controls would hold it.
class CommandLineControls : public Controls {
  public:
    explicit CommandLineControls(SearchRequest search) : search_(std::move(search)) {}

    std::string text(std::string_view control) override;
    bool checked(std::string_view control) override;
    // Both on standard error: a status as its own line, a box as its title and its text.
    void set_status(const std::string& text) override;
    void show_box(const MessageBoxContent& box) override;

  private:
    SearchRequest search_;
};

// The documented exit codes, one for each way a run ends.
enum UnattendedExit : int {
    exit_files_written = 0,
    // 1 and 2: exit_run_folder_unwritable and exit_refused_arguments, as for the window.
    exit_no_results = 3,
    exit_nothing_kept = 4,
    exit_site_unreachable = 5,
    exit_files_not_written = 6,
    exit_library_unusable = 7,
};
int exit_code_of(RunOutcome outcome);

class UnattendedFrontend : public Frontend {
  public:
    ProgramKind kind() const override { return ProgramKind::unattended; }
    void tell(const std::string& text) override;
    void tell_start_problem(const std::string& message) override;
    int work(const ProgramSetup& setup) override;
};

}  // namespace strevo
