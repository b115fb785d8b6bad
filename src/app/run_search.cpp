/*
 * Carries out one search: a first page request yields the total, the page count is settled against
 * the user's wish, every page is fetched and cut into entries, and the entries are filtered,
 * probed and ordered into the output files. Settings are read from the RunView at the moment each
 * is needed, and each status change is followed by delay_pumping, so the window repaints and
 * reacts during the run. ProbeAhead shares the growing SourceLines with the walk and is told about
 * every entry that is not probed.
 */
#include "app/run_search.h"

#include <string>

#include "app/probe_ahead.h"

#include "net/web_request.h"
#include "output/run_output.h"
#include "output/user_texts.h"
#include "results/sorting.h"
#include "results/source_lines.h"
#include "search/page_parser.h"
#include "search/result_pages.h"
#include "search/stream_probe.h"
#include "text/blank_lines.h"
#include "text/code_page.h"
#include "seams/event_pump.h"
#include "text/text_search.h"

namespace strevo {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

void show_error(RunView& view, UserText message) {
    view.show_message(user_text(UserText::error_title), user_text(message), MessageIcon::error);
}

std::string number(int n) { return std::to_string(n); }

// Announces the number of pages to fetch and settles it: the site's count when the user
// wants more, otherwise the user's number as typed, read again after the wait.
int settle_page_count(RunView& view, int site_pages) {
    // Example: the site has 5 pages and the user typed 10, so 5 are fetched; had the user typed 3,
    // the status names both numbers and the field is read again after the wait.
    const std::string pages = number(site_pages);
    if (site_pages < text_to_int(view.pages_text())) {
        view.set_status(user_text(UserText::pages_by_site, {{"site_pages", pages}}));
        delay_pumping(seconds(2));
        return site_pages;
    }
    view.set_status(user_text(UserText::pages_by_user, {{"site_pages", pages}, {"wanted_pages", view.pages_text()}}));
    delay_pumping(seconds(2));
    // Read after the two-second wait, so a number changed during the wait is the one used.
    return text_to_int(view.pages_text());
}

std::string fetch_pages(RunView& view, std::string_view search_base, int pages) {
    std::string page_text;
    for (int page = 1; page <= pages; ++page) {
        view.set_status(user_text(UserText::fetching_page, {{"page", number(page)}, {"pages", number(pages)}}));
        // The short pump lets the window show the status before the blocking request.
        delay_pumping(milliseconds(1));
        append_page(page_text, web_request({.url = page_address(search_base, page, view.keyword())}));
    }
    return page_text;
}

// The entries that pass the repeat test, the address family and, when chosen, the probe.
// Each setting is read when the walk needs it; the probes of later entries run ahead.
SourceLines keep_entries(RunView& view, const ResultLists& lists) {
    // The announced total is entry_count, while the walk stops at complete_entry_count.
    const std::string count = number(lists.entry_count());
    SourceLines lines;
    ProbeAhead probes(lists, lines);
    for (int i = 1; i <= lists.complete_entry_count(); ++i) {
        const SourceEntry entry = lists.entry(i);
        // Every entry that is passed over is reported to the probes with skip, so ProbeAhead never
        // waits on a verdict that is not asked for.
        if (!is_stream_address(entry.address) || lines.is_duplicate(entry.address)) {
            probes.skip(i);
            continue;
        }
        // Read anew for each entry, so a change in the window during the walk applies to the
        // entries after it.
        const FamilyRule family = view.family_rule();
        if (!fits_family(entry.address, family)) {
            probes.skip(i);
            continue;
        }
        if (view.check_validity()) {
            view.set_status(user_text(UserText::probing_entry, {{"entry", number(i)}, {"entries", count}}));
            delay_pumping(milliseconds(1));
            // An entry whose probe fails is dropped without being added.
            if (!probes.verdict(i, family)) continue;
        } else {
            // With checking turned off, probes already running ahead are dropped as well, and the
            // entry is taken without a test.
            probes.drop_all();
            probes.skip(i);
            view.set_status(user_text(UserText::taking_entry, {{"entry", number(i)}, {"entries", count}}));
            delay_pumping(milliseconds(1));
        }
        lines.append_line(entry);
    }
    return lines;
}

}  // namespace

void run_search(RunView& view, std::string_view search_base, std::string_view run_dir) {
    if (view.keyword().empty()) {
        show_error(view, UserText::empty_keyword);
        return;
    }

    view.set_status(user_text(UserText::counting_pages));
    const TransferResult first_page = web_request_result({.url = page_address(search_base, 1, view.keyword())});
    // A request with no answer gets its own message, before the total is read.
    if (!first_page.answered()) {  // no answer at all is not the same as no results
        view.set_status(user_text(UserText::idle));
        show_error(view, UserText::site_unreachable);
        return;
    }
    const int total = read_total(utf8_to_text(as_text(first_page.body)));
    // Zero results end the run with an information box and no files written.
    if (total == 0) {
        view.set_status(user_text(UserText::idle));
        view.show_message(user_text(UserText::info_title), user_text(UserText::no_results), MessageIcon::information);
        return;
    }

    const int pages = settle_page_count(view, page_count(total));
    const ResultLists lists = cut_result_lists(fetch_pages(view, search_base, pages));
    const std::string source_lines = remove_blank_lines(keep_entries(view, lists).text());

    RunOutput output;
    output.start_workbook();
    const std::optional<SortRule> rule = view.sort_rule();
    // Without a chosen order the workbook is still started and finished, but receives no records.
    output.add_records(rule ? ordered_records(source_lines, *rule) : std::vector<SourceEntry>{});
    output.finish(view, run_dir);
}

}  // namespace strevo
