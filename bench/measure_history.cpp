// strevo-measure-run history: the cost of recording a run of 1,000 sources in the run
// history, and the file's size once it holds 100 such runs of one search (the most it keeps
// of a search). Target: recording a run takes at most 50 ms (the median of 100 runs, in the
// process's own time, since the wall clock also counts whatever else the machine runs).
#include "measure_history.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <string>
#include <vector>

#include "history/run_history.h"
#include "text/code_page.h"

namespace strevo::bench {
namespace {

namespace fs = std::filesystem;

// A run as a probed and measured search of a thousand sources ends: nine in ten kept, one
// in ten dead with a reason, the site's fields as they look out there.
RunRecord thousand_source_run(int run) {
    RunRecord record{.search = {.search = gbk("卫视"), .checked = true},
                     .settings = {.pages = "34", .measured = true, .best = 2, .order = "speed",
                                  .site = "https://iptv-search.example", .program_version = "1.6"},
                     .started = std::chrono::system_clock::now(),
                     .ended = std::chrono::system_clock::now(),
                     .ended_how = "files_written"};
    for (int i = 1; i <= 1000; ++i) {
        const bool kept = (i + run) % 10 != 0;
        RecordedSource source{.number = i,
                              .page = (i - 1) / 30 + 1,
                              .entry = {gbk("湖南卫视") + std::to_string(i % 40),
                                        "http://" + std::to_string(10 + i % 142) + ".example.net:8080/live/" +
                                            std::to_string(i) + "/index.m3u8?token=a1b2c3d4e5",
                                        "2026-12-10", "1920x1080"},
                              .result = gbk(kept ? "保留" : "无效"),
                              .kept = kept,
                              .reason = kept ? "" : gbk("连接被拒绝"),
                              .took_ms = 120 + i % 700};
        if (kept) {
            source.media = MediaMeasure{.kind = MediaKind::mpeg_ts,
                                        .picture = PictureSize{1280, 720},
                                        .bytes_per_second = 250'000 + i,
                                        .first_byte = std::chrono::milliseconds(40 + i % 200)};
            source.media_kind = "TS";
        }
        record.sources.push_back(std::move(source));
    }
    return record;
}

std::uintmax_t size_of(const fs::path& file) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    return error ? 0 : size;
}

}  // namespace

bool measure_history_cost(const fs::path& dir) {
    const fs::path folder = dir / "history";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const HistoryPlace place{folder};
    std::vector<double> took_ms;
    std::vector<double> cpu_ms;  // the process's own time: the machine may be busy with others
    for (int run = 0; run < runs_kept_per_search; ++run) {
        const RunRecord record = thousand_source_run(run);
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpu_start = std::clock();
        if (const auto failure = record_run(place, record)) {
            std::fprintf(stderr, "recording run %d failed (code %d)\n", run + 1, failure->code);
            return false;
        }
        took_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        cpu_ms.push_back(1000.0 * static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC);
    }
    const auto read_start = std::chrono::steady_clock::now();
    const HistoryRead read = read_search_past(place, thousand_source_run(0).search);
    const double read_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - read_start).count();
    std::vector<double> sorted = took_ms;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    std::sort(cpu_ms.begin(), cpu_ms.end());
    const std::uintmax_t bytes = size_of(place.file()) + size_of(fs::path(place.file()) += "-wal");
    std::printf("\nThe run history: 100 runs of 1,000 sources recorded one after another\n\n");
    std::printf("| First run | Median | 95th percentile | Slowest | Median, CPU | Target | Size after 100 runs | Reading the last ten |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    std::printf("| %.1f ms | %.1f ms | %.1f ms | %.1f ms | %.1f ms | at most 50 ms: %s | %.1f MiB | %.1f ms |\n", took_ms.front(), median,
                sorted[sorted.size() * 95 / 100], sorted.back(), cpu_ms[cpu_ms.size() / 2], cpu_ms[cpu_ms.size() / 2] <= 50.0 ? "yes" : "NO",
                static_cast<double>(bytes) / (1 << 20), read_ms);
    fs::remove_all(folder);
    return cpu_ms[cpu_ms.size() / 2] <= 50.0 && !read.failure && read.past.earlier_runs == recent_runs;
}

}  // namespace strevo::bench
