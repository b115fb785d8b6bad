/*
 * Holds the run history for one run. read() loads the earlier runs of a search into past_,
 * steadiness() and report() compare this run against them, record() stores this run, and
 * with_note() adds the outcome to the status line. A failure from reading or recording is kept in
 * failure_. After that, report() and record() do nothing, and with_note() names the file and cause
 * instead of the change counts. With the history off, read(), report() and record() return at
 * once.
 */
#include "run/history_step.h"

#include "history/changes.h"
#include "output/measure_texts.h"
#include "output/user_texts.h"
#include "platform/file_path.h"
#include "text/code_page.h"

namespace strevo {
namespace {

// An absent rule gives an empty word, which is recorded as the run's order setting.
std::string order_word(const std::optional<SortRule>& rule) {
    if (!rule) return {};
    switch (*rule) {
        case SortRule::by_address: return "address";
        case SortRule::by_station: return "station";
        case SortRule::by_time: return "time";
        case SortRule::by_resolution: return "resolution";
        case SortRule::by_speed: return "speed";
    }
    // Reached only for a value outside the listed cases.
    return {};
}

// The schema version appears only for newer_schema. The numeric code appears only in the generic
// message, for other problems.
std::string cause_text(const HistoryFailure& failure) {
    switch (failure.problem) {
        case HistoryProblem::folder_in_the_way: return user_text(UserText::folder_in_the_way);
        case HistoryProblem::read_only: return user_text(UserText::no_write_permission);
        case HistoryProblem::not_a_database: return user_text(UserText::history_not_a_database);
        case HistoryProblem::not_ours: return user_text(UserText::history_not_ours);
        case HistoryProblem::newer_schema:
            return user_text(UserText::history_newer, {{"version", std::to_string(failure.schema_version)}});
        case HistoryProblem::locked: return user_text(UserText::history_locked);
        case HistoryProblem::disk_full: return user_text(UserText::disk_full);
        case HistoryProblem::other: break;
    }
    return user_text(UserText::history_error, {{"code", std::to_string(failure.code)}});
}

// Text fields go through gbk before being stored. Timing and media fields are filled only for a
// probed entry, and media_kind only when the probe found media; otherwise they keep
// RecordedSource's defaults.
RecordedSource recorded(const EntryReport& row) {
    RecordedSource source{.number = row.number,
                          .page = row.page,
                          .entry = row.entry,
                          .result = gbk(report_outcome_text(row.outcome)),
                          .kept = row.outcome == EntryOutcome::kept,
                          .reason = gbk(report_reason(row))};
    if (row.probe) {
        source.took_ms = row.probe->took.count();
        source.media = row.probe->media;
        if (row.probe->media) source.media_kind = media_kind_text(row.probe->media->kind);
    }
    return source;
}

}  // namespace

// started_ is taken here, so the recorded run spans from construction to record().
HistoryStep::HistoryStep(const RunOptions& options)
    : on_(options.history.on),
      started_(std::chrono::system_clock::now()),
      place_{options.output_folder, options.history.busy_timeout} {}

void HistoryStep::read(RunView& view) {
    read({.search = view.keyword(), .family = view.family_rule(), .checked = view.check_validity()});
}

// search_ is kept so that record() stores the run under the same key. A failure of this read also
// stops the later report() and record().
void HistoryStep::read(const SearchKey& search) {
    if (!on_) return;
    search_ = search;
    HistoryRead read = read_search_past(place_, search_);
    past_ = std::move(read.past);
    failure_ = read.failure;
}

// Returns an empty Steadiness when there is nothing to compare. The returned callable captures
// this, so it must not outlive the step.
Steadiness HistoryStep::steadiness() const {
    if (failure_ || !past_.has_earlier_run()) return {};
    return [this](const KeptSource& source) { return past_.steadiness(source.record.address); };
}

std::optional<ReportHistory> HistoryStep::report(const std::vector<EntryReport>& rows) {
    if (!on_ || failure_ || !past_.has_earlier_run()) return std::nullopt;
    std::vector<ListedSource> listed;
    listed.reserve(rows.size());
    // Each row becomes its address plus whether it was kept.
    for (const EntryReport& row : rows) listed.push_back({row.entry.address, row.outcome == EntryOutcome::kept});
    const RunChanges changes = compare_with_past(past_, listed);
    const ReportHistory report{.rows = changes.sources, .vanished = changes.vanished};
    // The counts are kept for with_note(). Setting changes_ is what makes has_note() true and
    // makes with_note() show them.
    fresh_ = changes.fresh;
    dropped_ = changes.dropped;
    changes_ = report;
    return report;
}

void HistoryStep::record(RunView& view, const RunOptions& options, const std::vector<EntryReport>& rows,
                         bool measured, std::string_view ended_how) {
    if (!on_ || failure_) return;
    RunRecord run{.search = search_,
                  .settings = {.pages = view.pages_text(),
                               .measured = measured,
                               .best = view.best_per_channel(),
                               .order = order_word(view.sort_rule()),
                               .site = options.search_base,
                               .program_version = options.history.program_version},
                  .started = started_,
                  .ended = std::chrono::system_clock::now(),
                  .ended_how = std::string(ended_how)};
    run.sources.reserve(rows.size());
    for (const EntryReport& row : rows) run.sources.push_back(recorded(row));
    // record_run's result replaces failure_, so a failed write shows up in with_note() afterwards.
    failure_ = record_run(place_, run);
}

// A failure takes precedence over the change counts, and its text is appended without the space
// the counts get.
std::string HistoryStep::with_note(const std::string& status) const {
    if (failure_) {
        return status + user_text(UserText::history_not_recorded,
                                  {{"file", text_from_path(failure_->file)}, {"cause", cause_text(*failure_)}});
    }
    if (!changes_) return status;
    return status + " " +
           user_text(UserText::history_changes, {{"fresh", std::to_string(fresh_)},
                                                 {"dropped", std::to_string(dropped_)},
                                                 {"vanished", std::to_string(changes_->vanished.size())}});
}

}  // namespace strevo
