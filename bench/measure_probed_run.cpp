// strevo-measure-run: probed search runs through the real run code over the demo site's
// benchmark sets, each once with one probe at a time and once with the engine's own limits:
//   spread       60 addresses (20 live, 10 slow, 10 refused, 20 silent) over four hosts;
//   silent host  the same, but the 20 silent addresses all on one host and port;
//   relay        a relay that serves three requests at once carrying 12 live channels,
//                among 4 live, 4 slow and 4 refused addresses.
// For each run it records the wall time and the longest gap between two turns of the event
// loop (a 10 ms timer that records how late it fires), and prints a table with the targets:
//   every set    the files of both runs are the same (TXT, M3U, and the report's rows
//                without their time column);
//   silent host  many at once within 1.3 times the floor: the longest single wait, a
//                silent address's time-out, plus the run's own fixed waits;
//   relay        every channel of the relay kept, as one at a time keeps them.
// Exits with 1 when a target is missed. Arguments choose sets (spread, silent-host, relay);
// without any, all three. STREVO_MEASURE_VERBOSE=1 prints the status line as it changes.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/qt/event_loop_pump.h"
#include "demo_site.h"
#include "output/output_folder.h"
#include "platform/file_path.h"
#include "platform/run_directory.h"
#include "run/run_search.h"
#include "support/demo_streams.h"
#include "support/fake_view.h"
#include "support/read_file.h"
#include "text/code_page.h"

using namespace strevo;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

namespace {

constexpr const char* benchmark_keyword = "probe-benchmark";

// What a probe waits for at an address that accepts the connection and never answers: a
// playlist gets one second for its answer, a HEAD check or a plain open ten in all.
constexpr Seconds silent_playlist_wait = 1s;
constexpr Seconds silent_other_wait = 10s;
// The run's own waits: two seconds after it announces the page count, and 1 ms before each
// page and each entry.
constexpr Seconds page_count_wait = 2s;
constexpr Seconds step_wait = 1ms;
constexpr int results_per_page = 30;
constexpr double floor_allowance = 1.3;

const RunOptions one_at_a_time{.limits = {.at_once = 1, .per_host_start = 1}, .lookahead = 0};
const RunOptions engine_limits{};

// What a run leaves behind that must not depend on how many probes ran at once.
struct Files {
    std::string list;
    std::string playlist;
    std::string report_rows;  // without the time each probe took
    bool operator==(const Files&) const = default;
};

struct Measurement {
    double seconds = 0;
    double longest_gap_ms = 0;
    std::string gap_status;  // the status line when the longest gap ended, in UTF-8
    RunOutcome outcome = RunOutcome::nothing_kept;
    Files files;
    int relay_requests = 0;  // requests the relay was asked during the run
};

// One benchmark set and what its targets need to know of it.
struct SetUnderTest {
    demo::BenchmarkSet set;
    const char* name;
    std::string keyword;
    int sources = 0;
    std::optional<Seconds> floor;             // when the set has silent addresses
    std::vector<std::string> relay_channels;  // the addresses on the relay
    bool floor_is_target = false;
};

std::string without_last_field(std::string_view report) {
    std::string rows;
    for (size_t start = 0; start < report.size();) {
        size_t end = report.find("\r\n", start);
        if (end == std::string_view::npos) end = report.size();
        const std::string_view row = report.substr(start, end - start);
        rows += row.substr(0, row.rfind(','));
        rows += '\n';
        start = end + 2;
    }
    return rows;
}

Files read_files(const fs::path& dir, const std::string& keyword) {
    const OutputPaths paths = output_paths(dir, safe_keyword(gbk(keyword)), true);
    return {test::read_file(paths.list), test::read_file(paths.playlist),
            without_last_field(test::read_file(paths.report))};
}

int relay_requests(const demo::DemoSite& site, const SetUnderTest& set) {
    const std::map<std::string, int> hits = site.stream_hits();
    int requests = 0;
    for (const std::string& address : set.relay_channels) {
        const auto found = hits.find(address.substr(site.stream_hosts().relay_base().size()));
        if (found != hits.end()) requests += found->second;
    }
    return requests;
}

Measurement measure(const demo::DemoSite& site, const SetUnderTest& set, RunOptions options,
                    const fs::path& dir) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    Measurement m;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QElapsedTimer since_tick;
    std::string status;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const double late = static_cast<double>(since_tick.nsecsElapsed()) / 1e6 - 10.0;
        if (late > m.longest_gap_ms) {
            m.longest_gap_ms = late;
            m.gap_status = status;
        }
        since_tick.restart();
    });
    test::FakeView view;
    view.keyword_text = gbk(set.keyword);
    const bool verbose = std::getenv("STREVO_MEASURE_VERBOSE") != nullptr;
    view.on_status = [&](const std::string& text) {
        status = text_to_utf8(text);
        if (verbose) std::fprintf(stderr, "%s\n", status.c_str());
    };
    options.search_base = site.base();
    options.output_folder = dir;
    options.library = {run_directory() / ".." / "lib" / "libxl.so", {}};
    const int relay_before = relay_requests(site, set);
    since_tick.start();
    ticker.start(10);
    const auto start = Clock::now();
    m.outcome = run_search(view, options);
    m.seconds = Seconds(Clock::now() - start).count();
    ticker.stop();
    m.relay_requests = relay_requests(site, set) - relay_before;
    m.files = read_files(dir, set.keyword);
    return m;
}

// The longest single wait of the set plus the run's fixed waits: no run can be faster.
std::optional<Seconds> floor_of(const std::vector<demo::DemoEntry>& entries,
                                const demo::StreamHosts& hosts) {
    std::optional<Seconds> longest;
    for (const demo::DemoEntry& entry : entries) {
        const int port = test::port_in(entry.address);
        if (port != hosts.silent_port && port != hosts.silent_host_port) continue;
        const Seconds wait = entry.address.find(".m3u") != std::string::npos ? silent_playlist_wait
                                                                             : silent_other_wait;
        longest = std::max(longest.value_or(Seconds(0)), wait);
    }
    if (!longest) return std::nullopt;
    const int sources = static_cast<int>(entries.size());
    const int pages = (sources + results_per_page - 1) / results_per_page;
    return *longest + page_count_wait + step_wait * (pages + sources);
}

SetUnderTest describe(const demo::DemoSite& site, demo::BenchmarkSet set, const char* name) {
    const std::vector<demo::DemoEntry>& entries = site.benchmark_entries(set);
    SetUnderTest described{set, name, demo::benchmark_set_keyword(benchmark_keyword, set),
                           static_cast<int>(entries.size()),
                           floor_of(entries, site.stream_hosts())};
    for (const demo::DemoEntry& entry : entries) {
        if (test::port_in(entry.address) == site.stream_hosts().relay_port)
            described.relay_channels.push_back(entry.address);
    }
    described.floor_is_target = set == demo::BenchmarkSet::silent_host;
    return described;
}

int channels_kept(const SetUnderTest& set, const Measurement& m) {
    return static_cast<int>(std::count_if(
        set.relay_channels.begin(), set.relay_channels.end(), [&](const std::string& address) {
            return m.files.list.find("," + address + "\r\n") != std::string::npos;
        }));
}

const char* verdict(bool passed) {
    return passed ? "PASS" : "FAIL";
}

std::string fixed(double value, const char* unit = "") {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f%s", value, unit);
    return text;
}

// Prints the set's row; false when it misses a target.
bool report(const SetUnderTest& set, const Measurement& one, const Measurement& many) {
    const bool identical = one.outcome == RunOutcome::files_written &&
                           many.outcome == RunOutcome::files_written && !one.files.list.empty() &&
                           one.files == many.files;
    bool passed = identical;
    std::string floor = "-", ratio = "-", floor_target = "-", kept = "-", kept_target = "-";
    if (set.floor) {
        const double r = many.seconds / set.floor->count();
        floor = fixed(set.floor->count(), " s");
        ratio = fixed(r);
        if (set.floor_is_target) {
            floor_target = verdict(r <= floor_allowance);
            passed = passed && r <= floor_allowance;
        }
    }
    if (!set.relay_channels.empty()) {
        const int expected = static_cast<int>(set.relay_channels.size());
        const int kept_many = channels_kept(set, many);
        const bool all_kept = kept_many == expected && channels_kept(set, one) == kept_many;
        kept = std::to_string(kept_many) + "/" + std::to_string(expected);
        kept_target = verdict(all_kept);
        passed = passed && all_kept;
    }
    const std::string gaps = fixed(one.longest_gap_ms) + " / " + fixed(many.longest_gap_ms);
    std::printf("%-12s %7d %13s %12s %9s %6s %9s %10s %17s  %-5s %-5s %-5s\n", set.name,
                set.sources, fixed(one.seconds, " s").c_str(), fixed(many.seconds, " s").c_str(),
                floor.c_str(), ratio.c_str(), identical ? "yes" : "no", kept.c_str(), gaps.c_str(),
                verdict(identical), floor_target.c_str(), kept_target.c_str());
    return passed;
}

std::vector<std::pair<demo::BenchmarkSet, const char*>> chosen_sets(int argc, char** argv) {
    const std::pair<demo::BenchmarkSet, const char*> all[] = {
        {demo::BenchmarkSet::spread, "spread"},
        {demo::BenchmarkSet::silent_host, "silent-host"},
        {demo::BenchmarkSet::relay, "relay"}};
    std::vector<std::pair<demo::BenchmarkSet, const char*>> chosen;
    for (const auto& set : all) {
        const bool named = std::any_of(argv + 1, argv + argc, [&](const char* arg) {
            return std::string_view(arg) == set.second;
        });
        if (argc == 1 || named) chosen.push_back(set);
    }
    return chosen;
}

}  // namespace

int main(int argc, char** argv) {
    set_program_code_page(code_page_gbk);
    QCoreApplication application(argc, argv);
    EventLoopPump pump;
    install_event_pump(&pump);
    const auto sets = chosen_sets(argc, argv);
    if (sets.empty()) {
        std::fprintf(stderr, "usage: strevo-measure-run [spread] [silent-host] [relay]\n");
        return 2;
    }

    demo::DemoSite site;
    if (!site.start({.port = 0, .benchmark_keyword = benchmark_keyword})) return 2;
    const fs::path dir = fs::temp_directory_path() / "strevo_measure_run";

    std::vector<SetUnderTest> described;
    std::vector<std::pair<Measurement, Measurement>> measured;
    for (const auto& [set, name] : sets) {
        const SetUnderTest& s = described.emplace_back(describe(site, set, name));
        std::fprintf(stderr, "measuring %s (%d sources)...\n", name, s.sources);
        const Measurement one = measure(site, s, one_at_a_time, dir / name / "one");
        const Measurement many = measure(site, s, engine_limits, dir / name / "many");
        measured.emplace_back(one, many);
    }
    fs::remove_all(dir);

    std::printf(
        "One probe at a time, then the engine's limits (%d at once, from %d to one host and "
        "port).\n"
        "Floor: a silent address's time-out + %.0f s before the pages + 1 ms a page and an entry; "
        "target within %.1fx for the silent host.\n\n",
        TransferLimits{}.at_once, TransferLimits{}.per_host_start, page_count_wait.count(),
        floor_allowance);
    std::printf("%-12s %7s %13s %12s %9s %6s %9s %10s %17s  %-5s %-5s %-5s\n", "set", "sources",
                "one at a time", "many at once", "floor", "ratio", "identical", "relay kept",
                "loop gaps (ms)", "files", "floor", "relay");
    bool all_passed = true;
    for (size_t i = 0; i < described.size(); ++i) {
        all_passed = report(described[i], measured[i].first, measured[i].second) && all_passed;
    }
    std::printf("\nThe status line when the longest loop gap ended:\n");
    for (size_t i = 0; i < described.size(); ++i) {
        const auto& [one, many] = measured[i];
        std::printf("%-12s one at a time %.2f ms: %s\n%-12s many at once  %.2f ms: %s\n",
                    described[i].name, one.longest_gap_ms, one.gap_status.c_str(), "",
                    many.longest_gap_ms, many.gap_status.c_str());
    }
    for (size_t i = 0; i < described.size(); ++i) {
        if (described[i].relay_channels.empty()) continue;
        std::printf("\nrelay: %zu channels asked %d times one at a time, %d times many at once\n",
                    described[i].relay_channels.size(), measured[i].first.relay_requests,
                    measured[i].second.relay_requests);
    }
    return all_passed ? 0 : 1;
}
