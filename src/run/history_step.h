// The run history around a run's files: the earlier runs of the search read before the
// files are written (what changed, which sources keep playing), the run recorded after
// them. A history that cannot be used costs the run nothing but the comparison: the files
// are written all the same, and the status line says which file and why.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "history/run_history.h"
#include "output/run_report.h"
#include "results/kept_sources.h"
#include "run/run_options.h"
#include "seams/run_view.h"

namespace strevo {

class HistoryStep {
  public:
    // The run starts now.
    explicit HistoryStep(const RunOptions& options);
    // Reads the earlier runs of the keyword search the view shows; nothing when the history
    // is off.
    void read(RunView& view);
    // Reads the earlier runs of this search; nothing when the history is off.
    void read(const SearchKey& search);

    // How many of the last runs of this search kept each source; none without an earlier run.
    Steadiness steadiness() const;
    // The report's columns and rows from the history; none for a first run or without one.
    std::optional<ReportHistory> report(const std::vector<EntryReport>& rows);
    // Records the run once its files are written.
    void record(RunView& view, const RunOptions& options, const std::vector<EntryReport>& rows, bool measured,
                std::string_view ended_how);
    // The status line's text with what the history adds: the counts of the changes, or why
    // the run was not recorded.
    std::string with_note(const std::string& status) const;
    bool has_note() const { return failure_ || changes_; }

  private:
    bool on_ = false;
    std::chrono::system_clock::time_point started_;
    HistoryPlace place_;
    SearchKey search_;
    SearchPast past_;
    std::optional<HistoryFailure> failure_;
    std::optional<ReportHistory> changes_;
    int fresh_ = 0;
    int dropped_ = 0;
};

}  // namespace strevo
