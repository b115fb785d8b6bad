#include "run/run_search.h"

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
#include "results/source_lines.h"
#include "run/entry_rules.h"
#include "run/probe_ahead.h"
#include "seams/event_pump.h"
#include "search/page_parser.h"
#include "search/result_pages.h"
#include "text/blank_lines.h"
#include "text/code_page.h"
#include "text/text_search.h"

namespace strevo {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

void show_error(RunView& view, const std::string& message) {
    view.show_message(user_text(UserText::error_title), message, MessageIcon::error);
}

// Ends the run at a stage that found nothing to write: the line says the program waits.
RunOutcome stop(RunView& view, RunOutcome outcome, const std::string& message, MessageIcon icon) {
    view.set_status(user_text(UserText::idle));
    view.show_message(user_text(icon == MessageIcon::error ? UserText::error_title : UserText::info_title),
                      message, icon);
    return outcome;
}

std::string number(int n) {
    return std::to_string(n);
}

// What keeps the first page from telling the total, when it is the site and not the
// keyword: no answer at all, an answer that never came whole in time, or redirects
// without end.
std::optional<UserText> site_problem(const TransferResult& first_page) {
    if (first_page.code == CURLE_TOO_MANY_REDIRECTS) return UserText::site_redirect_loop;
    if (!first_page.answered()) return UserText::site_unreachable;
    if (first_page.too_slow || first_page.code == CURLE_OPERATION_TIMEDOUT) return UserText::site_too_slow;
    return std::nullopt;
}

// Announces the number of pages to fetch and settles it: the site's count when the user
// wants more, otherwise the user's number as typed, read again after the wait.
int settle_page_count(RunView& view, int site_pages) {
    const std::string pages = number(site_pages);
    if (site_pages < text_to_int(view.pages_text())) {
        view.set_status(user_text(UserText::pages_by_site, {{"site_pages", pages}}));
        delay_pumping(seconds(2));
        return site_pages;
    }
    view.set_status(user_text(UserText::pages_by_user,
                              {{"site_pages", pages}, {"wanted_pages", view.pages_text()}}));
    delay_pumping(seconds(2));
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
FetchedPages fetch_pages(RunView& view, TransferEngine& engine, const RunOptions& options, int pages) {
    FetchedPages fetched;
    for (int page = 1; page <= pages; ++page) {
        view.set_status(
            user_text(UserText::fetching_page, {{"page", number(page)}, {"pages", number(pages)}}));
        delay_pumping(milliseconds(1));
        const TransferResult result = web_request_result(
            engine, {.url = page_address(options.search_base, page, view.keyword()),
                     .timeouts = options.page_timeouts});
        const size_t before = fetched.text.size();
        append_page(fetched.text, result.succeeded() ? std::string_view(result.body) : std::string_view());
        fetched.results_on_page.push_back(count_results(std::string_view(fetched.text).substr(before)));
    }
    return fetched;
}

EntryOutcome outcome_of(EntryFate fate) {
    switch (fate) {
        case EntryFate::not_a_stream: return EntryOutcome::skipped;
        case EntryFate::repeat: return EntryOutcome::repeat;
        case EntryFate::other_family: return EntryOutcome::other_family;
        case EntryFate::candidate: break;
    }
    return EntryOutcome::kept;
}

// The entries that pass the repeat test, the address family and, when chosen, the probe,
// and what became of each. Each setting is read when the walk needs it; the probes of later
// entries run ahead.
struct Walk {
    SourceLines lines;
    std::vector<EntryReport> report;
};

Walk keep_entries(RunView& view, TransferEngine& engine, const RunOptions& options, const FetchedPages& pages,
                  const ResultLists& lists) {
    const std::string count = number(lists.entry_count());
    Walk walk;
    ProbeAhead probes(engine, lists, walk.lines, options.lookahead);
    for (int i = 1; i <= lists.complete_entry_count(); ++i) {
        EntryReport row{.number = i, .page = pages.page_of(i), .entry = lists.entry(i)};
        const FamilyRule family = view.family_rule();
        const EntryFate fate = entry_fate(row.entry.address, walk.lines, family);
        row.outcome = outcome_of(fate);
        if (fate == EntryFate::not_a_stream) row.skip_cause = SkipCause::not_a_stream;
        if (fate == EntryFate::candidate && view.check_validity()) {
            view.set_status(user_text(UserText::probing_entry, {{"entry", number(i)}, {"entries", count}}));
            delay_pumping(milliseconds(1));
            row.probe = probes.verdict(i, family);
            if (!row.probe->alive) row.outcome = EntryOutcome::dead;
        } else if (fate == EntryFate::candidate) {
            probes.checking_stopped();
            view.set_status(user_text(UserText::taking_entry, {{"entry", number(i)}, {"entries", count}}));
            delay_pumping(milliseconds(1));
        }
        probes.walked_past(i);
        if (row.outcome == EntryOutcome::kept) {
            walk.lines.append_line(row.entry);
            // A line with fewer than three fields makes no record in any order.
            const std::string line = source_line(row.entry);
            if (!read_source_line(std::string_view(line).substr(0, line.size() - 2))) {
                row.outcome = EntryOutcome::skipped;
                row.skip_cause = SkipCause::too_few_fields;
            }
        }
        walk.report.push_back(std::move(row));
    }
    return walk;
}

RunOutcome tell_unwritten(RunView& view, const FileFailure& failure) {
    view.set_status(user_text(UserText::save_failed));
    show_error(view, unsaved_files_message(failure));
    return RunOutcome::files_not_written;
}

// The end of a run: the output folder, then either the message that nothing was kept or
// the files and the completion text. The report is written either way: it says why. The
// files go in as one set, all of them or none; one that cannot be written is reported,
// never passed over.
RunOutcome finish(RunView& view, const RunOptions& options, RunOutput& output, const std::vector<EntryReport>& report) {
    const std::filesystem::path& folder = options.output_folder;
    if (!folder_exists(folder)) create_folder_path(folder);
    const std::string keyword = safe_keyword(view.keyword());
    const std::string report_text = report_file_text(report);

    if (output.list_text().empty()) {
        const OutputPaths paths = output_paths(folder, keyword, view.check_validity());
        const SetFile report_alone[] = {{paths.report, [&](const std::filesystem::path& temporary) {
                                             return write_new_file(temporary, report_text);
                                         }}};
        const std::optional<FileFailure> failure = save_as_one_set(report_alone);
        stop(view, RunOutcome::nothing_kept, user_text(UserText::nothing_kept), MessageIcon::information);
        return failure ? tell_unwritten(view, *failure) : RunOutcome::nothing_kept;
    }

    const OutputPaths paths = output_paths(folder, keyword, view.check_validity());
    if (const std::optional<FileFailure> failure = output.save(paths, report_text))
        return tell_unwritten(view, *failure);
    view.set_status(user_text(UserText::done));
    return RunOutcome::files_written;
}

}  // namespace

RunOutcome run_search(RunView& view, const RunOptions& options) {
    if (view.keyword().empty()) {
        show_error(view, user_text(UserText::empty_keyword));
        return RunOutcome::empty_keyword;
    }
    if (options.search_base.empty()) {
        return stop(view, RunOutcome::no_site, user_text(UserText::site_not_set), MessageIcon::error);
    }

    TransferEngine engine(options.limits);
    view.set_status(user_text(UserText::counting_pages));
    const TransferResult first_page = web_request_result(
        engine, {.url = page_address(options.search_base, 1, view.keyword()), .timeouts = options.page_timeouts});
    if (const std::optional<UserText> problem = site_problem(first_page)) {
        return stop(view, RunOutcome::site_unreachable, user_text(*problem), MessageIcon::error);
    }
    const int total = read_total(utf8_to_text(as_text(first_page.body)));
    if (total == 0) {
        return stop(view, RunOutcome::no_results, user_text(UserText::no_results), MessageIcon::information);
    }

    const int pages = settle_page_count(view, page_count(total));
    const FetchedPages fetched = fetch_pages(view, engine, options, pages);
    const ResultLists lists = cut_result_lists(fetched.text);
    const Walk walk = keep_entries(view, engine, options, fetched, lists);
    const std::string source_lines = remove_blank_lines(walk.lines.text());

    const XlLibrary library = XlLibrary::load_program_copy(options.library);
    if (library.error()) {
        show_error(view, library.error()->message());
        return RunOutcome::library_unusable;
    }
    RunOutput output(library);
    output.start_workbook();
    const std::optional<SortRule> rule = view.sort_rule();
    output.add_records(rule ? ordered_records(source_lines, *rule) : std::vector<SourceEntry>{});
    return finish(view, options, output, walk.report);
}

}  // namespace strevo
