// The unattended program: one search with the settings of its command line, each status
// text on standard error, and an exit code for how the run ended. For runs from cron or a
// task scheduler, on a machine without a screen.
#pragma once

#include "app/cli/status_lines.h"
#include "app/run_program.h"

namespace strevo {

// The run's view of a command line: the typed search it asked for, and standard error.
class CommandLineView : public RunView {
  public:
    CommandLineView(SearchRequest search, StatusLines& lines)
        : search_(std::move(search)), lines_(lines) {}

    std::string keyword() override { return search_.keyword; }
    std::string pages_text() override { return search_.pages; }
    FamilyRule family_rule() override { return search_.family; }
    bool check_validity() override { return search_.check; }
    std::optional<SortRule> sort_rule() override { return search_.order; }
    bool measure_media() override { return search_.measure; }
    int best_per_channel() override { return search_.best; }
    std::optional<std::filesystem::path> lineup_file() override {
        return search_.lineup.empty() ? std::nullopt : std::optional(search_.lineup);
    }
    void set_status(const std::string& text) override { lines_.status(text); }
    // Through the seam that lets a test answer it, as the window's boxes are.
    void show_message(const std::string& title, const std::string& text, MessageIcon icon) override;
    void show_progress(const RunProgress& progress) override { lines_.progress(progress); }

  private:
    SearchRequest search_;
    StatusLines& lines_;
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
