#include "run/lineup_run.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "net/web_request.h"
#include "output/file_failures.h"
#include "output/output_folder.h"
#include "output/run_output.h"
#include "output/run_report.h"
#include "output/user_texts.h"
#include "platform/file_path.h"
#include "results/kept_sources.h"
#include "results/sorting.h"
#include "results/entry_record.h"
#include "run/history_step.h"
#include "run/probe_ahead.h"
#include "run/run_steps.h"
#include "search/page_parser.h"
#include "search/result_pages.h"
#include "seams/event_loop.h"
#include "text/code_page.h"
#include "text/text_search.h"

namespace strevo {
namespace {

// The end's status line names this many channels without a source, then says how many more.
constexpr size_t unserved_named = 5;

std::string number(int n) { return std::to_string(n); }
std::string number(size_t n) { return std::to_string(n); }

// Every entry the searches found, in the order found across the searches: numbered from 1
// over the whole run, so an address two searches found is one source, counted where it was
// found first.
struct Found {
    ResultLists lists;
    std::vector<FoundSource> sources;          // sources[i - 1]: entry i's address, read once
    std::vector<int> pages;                    // pages[i - 1]: the page of its search entry i was on
    std::vector<std::optional<int>> channels;  // channels[i - 1]: the lineup channel entry i is
    bool site_answered = false;

    int count() const { return lists.complete_entry_count(); }
};

class LineupRun {
  public:
    LineupRun(RunView& view, const RunOptions& options, const Lineup& lineup)
        : view_(view),
          options_(options),
          lineup_(lineup),
          pages_engine_(options.limits),
          probe_engine_(options.limits),
          checking_(view.check_validity()),
          measured_(checking_ && view.measure_media()),
          probes_(probe_engine_, found_.sources, kept_, options.probes, measured_) {
        // Only sources of the lineup's channels are worth a probe: a search for CCTV1 finds
        // CCTV10 to CCTV17 too.
        probes_.only([this](int j) { return found_.channels[static_cast<size_t>(j - 1)].has_value(); });
        probes_.on_settled([this] { show_progress(); });
    }

    // The searches, one after another; none when the site could not be reached at all.
    std::optional<RunOutcome> search_all();
    void walk();
    void keep_best_per_channel(const Steadiness& steadiness);
    RunOutcome write_files(const std::filesystem::path& lineup_file, HistoryStep& history);
    void show_progress(bool over = false);

  private:
    std::optional<RunOutcome> search(int channel, const std::string& term);
    LineupPlace place(size_t channel) const;
    LineupPlace place_of(const std::string& name) const;
    void add_page(std::string_view body, int page);

    RunView& view_;
    const RunOptions& options_;
    const Lineup& lineup_;
    // Pages and probes apart: a search never waits for room behind the probes running ahead.
    TransferEngine pages_engine_;
    TransferEngine probe_engine_;
    bool checking_;
    bool measured_;
    Found found_;
    KeptSources kept_;
    std::vector<int> kept_channels_;  // kept_channels_[k]: the lineup channel of kept source k
    ProbeAhead probes_;
    std::vector<EntryReport> report_;
    std::vector<std::vector<KeptSource>> by_channel_;
    int walked_ = 0;
    int settled_ = 0;
};

void LineupRun::show_progress(bool over) {
    const int total = found_.count();
    settled_ = over ? total : std::max(settled_, walked_ + probes_.settled_ahead());
    view_.show_progress({.settled = settled_,
                         .total = total,
                         .walked = over ? total : walked_,
                         .kept = static_cast<int>(kept_.sources().size()),
                         .time_left = over ? std::nullopt : probes_.time_left(),
                         .over = over});
}

std::optional<RunOutcome> LineupRun::search_all() {
    std::set<std::string> searched;  // a term is searched once a run, whatever its letters' case
    const int channels = static_cast<int>(lineup_.channels().size());
    for (int k = 0; k < channels; ++k) {
        for (const std::string& term : search_terms(lineup_.channels()[static_cast<size_t>(k)])) {
            if (!searched.insert(text_upper(term)).second) continue;
            if (const std::optional<RunOutcome> ended = search(k, term)) return ended;
        }
    }
    return std::nullopt;
}

// One term's pages, up to the number the user set. A term the site has no results for ends
// nothing: its channel may be served by another term. Only a site that never answered ends
// the run; a later search that fails counts as one without results.
std::optional<RunOutcome> LineupRun::search(int channel, const std::string& term) {
    const std::string position = number(channel + 1);
    const std::string channels = number(lineup_.channels().size());
    view_.set_status(
        user_text(UserText::lineup_counting, {{"channel", position}, {"channels", channels}, {"term", term}}));
    delay_pumping(options_.timings.step_pause);
    const TransferResult first = web_request_result(
        pages_engine_, {.url = page_address(options_.search_base, 1, term), .timeouts = options_.timings.pages});
    if (const std::optional<std::string> problem = site_problem(first)) {
        if (!found_.site_answered) return stop(view_, RunOutcome::site_unreachable, *problem, MessageIcon::error);
        return std::nullopt;
    }
    found_.site_answered = true;
    const int total = read_total(utf8_to_text(as_text(first.body)));
    if (total == 0) return std::nullopt;
    const int pages = std::min(page_count(total), std::max(1, text_to_int(view_.pages_text())));
    add_page(first.body, 1);
    for (int page = 2; page <= pages; ++page) {
        view_.set_status(user_text(UserText::lineup_fetching, {{"channel", position},
                                                               {"channels", channels},
                                                               {"term", term},
                                                               {"page", number(page)},
                                                               {"pages", number(pages)}}));
        delay_pumping(options_.timings.step_pause);
        const TransferResult result = web_request_result(
            pages_engine_, {.url = page_address(options_.search_base, page, term), .timeouts = options_.timings.pages});
        add_page(result.succeeded() ? std::string_view(result.body) : std::string_view(), page);
        process_pending_events();
    }
    return std::nullopt;
}

// The page's entries join the run's, and their probes start as far as there is room.
void LineupRun::add_page(std::string_view body, int page) {
    std::string text;
    append_page(text, body);
    const ResultLists lists = cut_result_lists(text);
    for (int i = 1; i <= lists.complete_entry_count(); ++i) {
        const SourceEntry entry = found_entry(lists, i);
        found_.lists.names.push_back(entry.channel);
        found_.lists.addresses.push_back(entry.address);
        found_.lists.times.push_back(entry.checked_at);
        found_.lists.resolutions.push_back(entry.resolution);
        found_.sources.push_back(read_found_source(entry.address));
        found_.pages.push_back(page);
        found_.channels.push_back(lineup_.channel_of(entry.channel));
    }
    probes_.entries_added();
    if (view_.check_validity()) probes_.run_ahead(view_.family_rule());
    show_progress();
}

// The walk of the keyword run over every entry found, in order, with one rule more: an
// entry whose name is no channel of the lineup is passed over before any other rule.
void LineupRun::walk() {
    const std::string count = number(found_.count());
    show_progress();
    for (int i = 1; i <= found_.count(); ++i) {
        EntryReport row{.number = i, .page = found_.pages[static_cast<size_t>(i - 1)], .entry = found_entry(found_.lists, i)};
        const std::optional<int> channel = found_.channels[static_cast<size_t>(i - 1)];
        if (!channel) {
            row.outcome = EntryOutcome::not_in_lineup;
        } else {
            decide_entry(view_, options_.timings, probes_, found_.sources[static_cast<size_t>(i - 1)], kept_, count, row);
        }
        probes_.walked_past(i);
        if (row.outcome == EntryOutcome::kept) {
            kept_.keep(row.entry, i, row.probe ? row.probe->media : std::nullopt);
            kept_channels_.push_back(*channel);
        }
        report_.push_back(std::move(row));
        walked_ = i;
        show_progress();
    }
}

// Each lineup channel's sources under its lineup name; of each, at most as many as the
// user wants: with a history, those that kept playing first, then the best measured.
void LineupRun::keep_best_per_channel(const Steadiness& steadiness) {
    by_channel_.assign(lineup_.channels().size(), {});
    for (size_t k = 0; k < kept_.sources().size(); ++k) {
        const size_t channel = static_cast<size_t>(kept_channels_[k]);
        KeptSource source = kept_.sources()[k];
        source.record.channel = lineup_.channels()[channel].name;
        by_channel_[channel].push_back(std::move(source));
    }
    const int best = view_.best_per_channel();
    if (best <= 0) return;
    for (std::vector<KeptSource>& sources : by_channel_) {
        BestChoice choice = choose_best_per_channel(sources, best, steadiness);
        for (const int left_out : choice.left_out) {
            EntryReport& row = report_[static_cast<size_t>(left_out - 1)];
            row.outcome = EntryOutcome::not_chosen;
            row.best_per_channel = best;
        }
        sources = std::move(choice.chosen);
    }
}

// The group and name of a lineup channel, as the report shows them.
LineupPlace LineupRun::place(size_t channel) const {
    const LineupChannel& c = lineup_.channels()[channel];
    return {lineup_.groups()[static_cast<size_t>(c.group)], c.name};
}

// The place of a source named so; none when it is no channel of the lineup.
LineupPlace LineupRun::place_of(const std::string& name) const {
    const std::optional<int> channel = lineup_.channel_of(name);
    return channel ? place(static_cast<size_t>(*channel)) : LineupPlace{};
}

std::string file_stem_text(const std::filesystem::path& file) {
    return text_from_path(file.stem());
}

// The name the files carry, which is also the search the history compares runs of.
std::string lineup_name(const std::filesystem::path& lineup_file) { return safe_keyword(file_stem_text(lineup_file)); }

// The files in the lineup's groups and order, each channel's sources in the order the user
// chose; the report says what became of every entry and which channels kept nothing, and,
// with an earlier run of the lineup, what changed. The history records the run once its
// files are written.
RunOutcome LineupRun::write_files(const std::filesystem::path& lineup_file, HistoryStep& history) {
    const XlLibrary library = XlLibrary::load_program_copy(options_.library);
    if (library.error()) {
        show_error(view_, library.error()->message());
        return RunOutcome::library_unusable;
    }
    RunOutput output(library);
    output.start_lineup_workbook(measured_);
    const std::optional<SortRule> rule = view_.sort_rule();
    const auto& channels = lineup_.channels();
    const auto& groups = lineup_.groups();
    std::vector<LineupPlace> places;
    for (const EntryReport& row : report_) {
        const std::optional<int> channel = found_.channels[static_cast<size_t>(row.number - 1)];
        places.push_back(channel ? place(static_cast<size_t>(*channel)) : LineupPlace{});
    }
    const std::optional<ReportHistory> changes = history.report(report_);
    std::vector<EntryReport> rows = report_;  // with a row for each channel without a source
    std::vector<std::string> unserved;
    for (size_t g = 0; rule && g < groups.size(); ++g) {
        for (size_t k = 0; k < channels.size(); ++k) {
            if (static_cast<size_t>(channels[k].group) != g) continue;
            for (const KeptSource& source : ordered_sources(by_channel_[k], *rule)) output.add_lineup_source(groups[g], source);
        }
    }
    for (size_t k = 0; k < channels.size(); ++k) {
        if (!by_channel_[k].empty()) continue;
        unserved.push_back(channels[k].name);
        rows.push_back({.outcome = EntryOutcome::no_source});
        places.push_back(place(k));
    }
    if (changes) {
        for (const VanishedSource& vanished : changes->vanished) places.push_back(place_of(vanished.entry.channel));
    }

    const std::filesystem::path& folder = options_.output_folder;
    if (!folder_exists(folder)) create_folder_path(folder);
    const OutputPaths paths = output_paths(folder, lineup_name(lineup_file), view_.check_validity());
    const std::string report_text = lineup_report_file_text(rows, places, measured_, changes ? &*changes : nullptr);
    if (output.list_text().empty()) {
        const SetFile report_alone[] = {{paths.report, [&](const std::filesystem::path& temporary) {
                                             return write_new_file(temporary, report_text);
                                         }}};
        const std::optional<FileFailure> failure = save_as_one_set(report_alone);
        if (!failure) history.record(view_, options_, report_, measured_, "nothing_kept");
        stop(view_, RunOutcome::nothing_kept, user_text(UserText::lineup_nothing_kept), MessageIcon::information);
        if (!failure && history.has_note()) view_.set_status(history.with_note(user_text(UserText::idle)));
        return failure ? tell_unwritten(view_, *failure) : RunOutcome::nothing_kept;
    }
    if (const std::optional<FileFailure> failure = output.save(paths, report_text)) return tell_unwritten(view_, *failure);
    history.record(view_, options_, report_, measured_, "files_written");
    view_.set_status(history.with_note(lineup_done_text(unserved, static_cast<int>(channels.size()))));
    return RunOutcome::files_written;
}

}  // namespace

std::string lineup_done_text(const std::vector<std::string>& unserved, int channels) {
    const std::string served = number(channels - static_cast<int>(unserved.size()));
    if (unserved.empty()) return user_text(UserText::lineup_done, {{"channels", number(channels)}});
    const std::string comma = gbk("、");
    std::string names;
    for (size_t i = 0; i < std::min(unserved.size(), unserved_named); ++i) names += (i > 0 ? comma : "") + unserved[i];
    if (unserved.size() > unserved_named)
        names = user_text(UserText::lineup_more_unserved, {{"names", names}, {"more", number(unserved.size() - unserved_named)}});
    return user_text(UserText::lineup_done_unserved, {{"served", served}, {"channels", number(channels)}, {"names", names}});
}

std::string lineup_problem_message(const LineupRead& read, const std::filesystem::path& file) {
    const std::string name = text_from_path(file);
    const std::string line = number(read.line);
    switch (read.problem) {
        case LineupProblem::none: break;
        case LineupProblem::missing: return user_text(UserText::lineup_missing, {{"file", name}});
        case LineupProblem::folder: return user_text(UserText::lineup_folder, {{"file", name}});
        case LineupProblem::unreadable:
            return user_text(UserText::lineup_unreadable, {{"file", name}, {"cause", read_failure_cause(file, read.error)}});
        case LineupProblem::empty: return user_text(UserText::lineup_empty, {{"file", name}});
        case LineupProblem::not_text: return user_text(UserText::lineup_not_text, {{"file", name}});
        case LineupProblem::control_character:
            return user_text(UserText::lineup_control_character, {{"file", name}, {"line", line}});
        case LineupProblem::line_too_long:
            return user_text(UserText::lineup_line_too_long,
                             {{"file", name}, {"line", line}, {"limit", number(lineup_line_limit)}});
        case LineupProblem::too_many_channels:
            return user_text(UserText::lineup_too_many_channels,
                             {{"file", name}, {"line", line}, {"limit", number(lineup_channel_limit)}});
        case LineupProblem::no_channel: return user_text(UserText::lineup_no_channel, {{"file", name}});
    }
    return {};
}

RunOutcome run_lineup(RunView& view, const RunOptions& options, const std::filesystem::path& lineup_file) {
    const LineupRead read = read_lineup_file(lineup_file);
    if (!read.lineup) {
        view.set_status(user_text(UserText::idle));
        show_error(view, lineup_problem_message(read, lineup_file));
        return RunOutcome::bad_lineup;
    }
    if (options.search_base.empty()) {
        return stop(view, RunOutcome::no_site, user_text(UserText::site_not_set), MessageIcon::error);
    }
    view.show_progress({});
    HistoryStep history(options);
    LineupRun run(view, options, *read.lineup);
    if (const std::optional<RunOutcome> ended = run.search_all()) return *ended;
    run.walk();
    history.read({.search = lineup_name(lineup_file),
                  .kind = "lineup",
                  .family = view.family_rule(),
                  .checked = view.check_validity()});
    run.keep_best_per_channel(history.steadiness());
    const RunOutcome outcome = run.write_files(lineup_file, history);
    run.show_progress(true);
    return outcome;
}

}  // namespace strevo
