#include "run/run_search.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "net/web_request.h"
#include "output/file_failures.h"
#include "output/output_folder.h"
#include "output/run_output.h"
#include "output/run_report.h"
#include "output/user_texts.h"
#include "results/sorting.h"
#include "results/kept_sources.h"
#include "results/entry_record.h"
#include "run/history_step.h"
#include "run/lineup_run.h"
#include "run/probe_ahead.h"
#include "run/run_steps.h"
#include "search/page_parser.h"
#include "search/result_pages.h"
#include "net/transfer_failure.h"
#include "seams/event_loop.h"
#include "text/code_page.h"
#include "text/text_search.h"

namespace strevo {
namespace {

std::string number(int n) {
    return std::to_string(n);
}

// Announces the number of pages to fetch and settles it: the site's count when the user
// wants more, otherwise the user's number as typed, read again after the wait.
int settle_page_count(RunView& view, const RunTimings& timings, int site_pages) {
    const std::string pages = number(site_pages);
    if (site_pages < text_to_int(view.pages_text())) {
        view.set_status(user_text(UserText::pages_by_site, {{"site_pages", pages}}));
        delay_pumping(timings.page_count_pause);
        return site_pages;
    }
    view.set_status(user_text(UserText::pages_by_user,
                              {{"site_pages", pages}, {"wanted_pages", view.pages_text()}}));
    delay_pumping(timings.page_count_pause);
    return text_to_int(view.pages_text());
}

// The result pages as one text, and how many results each page lists.
struct FetchedPages {
    std::string text;
    std::vector<int> results_on_page;

    // The page entry i (from 1) was found on.
    int page_of(int i) const {
        int page = 0;
        for (int seen = 0; page < static_cast<int>(results_on_page.size()) && seen < i; ++page)
            seen += results_on_page[static_cast<size_t>(page)];
        return page;
    }
};

// A page whose request failed (no answer, too slow, in circles) counts as an empty page.
// Between pages the window handles what came meanwhile, however short the pauses are.
FetchedPages fetch_pages(RunView& view, TransferEngine& engine, const RunOptions& options, int pages) {
    FetchedPages fetched;
    for (int page = 1; page <= pages; ++page) {
        view.set_status(
            user_text(UserText::fetching_page, {{"page", number(page)}, {"pages", number(pages)}}));
        delay_pumping(options.timings.step_pause);
        const TransferResult result = web_request_result(
            engine, {.url = page_address(options.search_base, page, view.keyword()),
                     .timeouts = options.timings.pages});
        const size_t before = fetched.text.size();
        append_page(fetched.text, result.succeeded() ? std::string_view(result.body) : std::string_view());
        fetched.results_on_page.push_back(count_results(std::string_view(fetched.text).substr(before)));
        process_pending_events();
    }
    return fetched;
}

// The entries that pass the repeat test, the address family and, when chosen, the probe,
// and what became of each. Each setting is read when the walk needs it; the probes of later
// entries run ahead.
struct Walk {
    KeptSources kept;
    std::vector<EntryReport> report;
    bool measured = false;  // the checks followed each stream to its media
};

Walk keep_entries(RunView& view, TransferEngine& engine, const RunOptions& options, const FetchedPages& pages,
                  const ResultLists& lists) {
    const std::string count = number(lists.entry_count());
    Walk walk;
    walk.measured = view.check_validity() && view.measure_media();
    int walked = 0;
    int settled = 0;  // never less than shown before, should checking stop and drop probes
    const std::vector<FoundSource> sources = found_sources(lists);  // each address read once
    ProbeAhead probes(engine, sources, walk.kept, options.probes, walk.measured);
    const auto show_progress = [&] {
        settled = std::max(settled, walked + probes.settled_ahead());
        view.show_progress({.settled = settled,
                            .total = lists.complete_entry_count(),
                            .walked = walked,
                            .kept = static_cast<int>(walk.kept.sources().size()),
                            .time_left = probes.time_left()});
    };
    probes.on_settled(show_progress);
    show_progress();
    for (int i = 1; i <= lists.complete_entry_count(); ++i) {
        EntryReport row{.number = i, .page = pages.page_of(i), .entry = found_entry(lists, i)};
        decide_entry(view, options.timings, probes, sources[static_cast<size_t>(i - 1)], walk.kept, count, row);
        probes.walked_past(i);
        if (row.outcome == EntryOutcome::kept) walk.kept.keep(row.entry, i, row.probe ? row.probe->media : std::nullopt);
        walk.report.push_back(std::move(row));
        walked = i;
        show_progress();
    }
    return walk;
}

// Of each channel, at most as many as the user wants: the others are not chosen.
void keep_best_per_channel(Walk& walk, int best, const Steadiness& steadiness) {
    if (best <= 0) return;
    const BestChoice choice = choose_best_per_channel(walk.kept.sources(), best, steadiness);
    for (const int number : choice.left_out) {
        EntryReport& row = walk.report[static_cast<size_t>(number - 1)];
        row.outcome = EntryOutcome::not_chosen;
        row.best_per_channel = best;
    }
    walk.kept.keep_only(choice.chosen);
}

// The end of a run: the output folder, then either the message that nothing was kept or
// the files and the completion text. The report is written either way: it says why. The
// files go in as one set, all of them or none; one that cannot be written is reported,
// never passed over. The history records the run once its files are written.
RunOutcome finish(RunView& view, const RunOptions& options, RunOutput& output, const Walk& walk,
                  HistoryStep& history) {
    const std::filesystem::path& folder = options.output_folder;
    if (!folder_exists(folder)) create_folder_path(folder);
    const std::string keyword = safe_keyword(view.keyword());
    const std::optional<ReportHistory> changes = history.report(walk.report);
    const std::string report_text = report_file_text(walk.report, walk.measured, changes ? &*changes : nullptr);

    if (output.list_text().empty()) {
        const OutputPaths paths = output_paths(folder, keyword, view.check_validity());
        const SetFile report_alone[] = {{paths.report, [&](const std::filesystem::path& temporary) {
                                             return write_new_file(temporary, report_text);
                                         }}};
        const std::optional<FileFailure> failure = save_as_one_set(report_alone);
        if (!failure) history.record(view, options, walk.report, walk.measured, "nothing_kept");
        stop(view, RunOutcome::nothing_kept, user_text(UserText::nothing_kept), MessageIcon::information);
        if (!failure && history.has_note()) view.set_status(history.with_note(user_text(UserText::idle)));
        return failure ? tell_unwritten(view, *failure) : RunOutcome::nothing_kept;
    }

    const OutputPaths paths = output_paths(folder, keyword, view.check_validity());
    if (const std::optional<FileFailure> failure = output.save(paths, report_text))
        return tell_unwritten(view, *failure);
    history.record(view, options, walk.report, walk.measured, "files_written");
    view.set_status(history.with_note(user_text(UserText::done)));
    return RunOutcome::files_written;
}

// The workbook, the playlist, the list and the report, in the order the user chose.
RunOutcome write_files(RunView& view, const RunOptions& options, const Walk& walk, HistoryStep& history) {
    const XlLibrary library = XlLibrary::load_program_copy(options.library);
    if (library.error()) {
        show_error(view, library.error()->message());
        return RunOutcome::library_unusable;
    }
    RunOutput output(library);
    output.start_workbook(walk.measured);
    const std::optional<SortRule> rule = view.sort_rule();
    output.add_sources(rule ? ordered_sources(walk.kept.sources(), *rule) : std::vector<KeptSource>{});
    return finish(view, options, output, walk, history);
}

}  // namespace

RunOutcome run_search(RunView& view, const RunOptions& options) {
    if (const std::optional<std::filesystem::path> lineup = view.lineup_file()) return run_lineup(view, options, *lineup);
    if (view.keyword().empty()) {
        show_error(view, user_text(UserText::empty_keyword));
        return RunOutcome::empty_keyword;
    }
    if (options.search_base.empty()) {
        return stop(view, RunOutcome::no_site, user_text(UserText::site_not_set), MessageIcon::error);
    }

    TransferEngine engine(options.limits);
    HistoryStep history(options);
    view.show_progress({});
    view.set_status(user_text(UserText::counting_pages));
    const TransferResult first_page = web_request_result(
        engine, {.url = page_address(options.search_base, 1, view.keyword()), .timeouts = options.timings.pages});
    if (const std::optional<std::string> problem = site_problem(first_page)) {
        return stop(view, RunOutcome::site_unreachable, *problem, MessageIcon::error);
    }
    const int total = read_total(utf8_to_text(as_text(first_page.body)));
    if (total == 0) {
        return stop(view, RunOutcome::no_results, user_text(UserText::no_results), MessageIcon::information);
    }

    const int pages = settle_page_count(view, options.timings, page_count(total));
    const FetchedPages fetched = fetch_pages(view, engine, options, pages);
    const ResultLists lists = cut_result_lists(fetched.text);
    Walk walk = keep_entries(view, engine, options, fetched, lists);
    history.read(view);
    keep_best_per_channel(walk, view.best_per_channel(), history.steadiness());
    const RunOutcome outcome = write_files(view, options, walk, history);
    const int entries = lists.complete_entry_count();
    view.show_progress({.settled = entries,
                        .total = entries,
                        .walked = entries,
                        .kept = static_cast<int>(walk.kept.sources().size()),
                        .over = true});
    return outcome;
}

}  // namespace strevo
