/*
 * Times the path from fetched result pages to ordered records for a run that does not probe, over
 * 30 and 1000 pages and two sort rules. The pages are joined and cut into result lists, each
 * complete entry is filtered against the kept sources, and the kept records are ordered.
 */
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "bench_pages.h"
#include "results/entry_record.h"
#include "results/sorting.h"
#include "results/kept_sources.h"
#include "search/page_parser.h"
#include "search/result_pages.h"

namespace strevo {
namespace {

// From the fetched pages to the ordered records, as a run without probing does it.
size_t page_text_to_ordered_records(const std::vector<std::string>& pages, SortRule rule) {
    std::string page_text;
    for (const auto& page : pages) append_page(page_text, page);
    const ResultLists lists = cut_result_lists(page_text);
    const std::vector<FoundSource> sources = found_sources(lists);
    KeptSources kept;
    // Entries are numbered from 1 and sources from 0, so entry i reads sources[i - 1].
    for (int i = 1; i <= lists.complete_entry_count(); ++i) {
        if (entry_fate(sources[static_cast<size_t>(i - 1)], kept, FamilyRule::all) != EntryFate::candidate) continue;
        kept.keep(found_entry(lists, i));
    }
    return ordered_records(kept.records(), rule).size();
}

void whole_chain(benchmark::State& state) {
    const auto pages = bench::result_pages(static_cast<int>(state.range(0)));
    const auto rule = static_cast<SortRule>(state.range(1));
    size_t records = 0;
    // Only the last iteration's count is reported.
    for (auto _ : state) records = page_text_to_ordered_records(pages, rule);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["records"] = static_cast<double>(records);
    // On Linux ru_maxrss is in KiB and is the whole process's peak so far, not just this
    // benchmark's.
    state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
// Four runs: range(0) is the page count, range(1) the sort rule as an int.
BENCHMARK(whole_chain)
    ->ArgsProduct({{30, 1000}, {static_cast<int>(SortRule::by_address), static_cast<int>(SortRule::by_time)}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace strevo
