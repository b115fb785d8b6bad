// strevo-measure-run: probed search runs through the real run code, each once with one probe
// at a time and once with the engine's own limits, over two families of sets.
//
// The demo site's benchmark sets:
//   spread       60 addresses (20 live, 10 slow, 10 refused, 20 silent) over four hosts;
//   silent host  the same, but the 20 silent addresses all on one host and port;
//   relay        a relay that serves three requests at once carrying 12 live channels,
//                among 4 live, 4 slow and 4 refused addresses.
// Targets: every set, the files of both runs are the same (TXT, M3U, and the report's rows
// without their time column); silent host, many at once within 1.3 times the floor (the
// longest single wait, a silent address's time-out, plus the run's own fixed waits); relay,
// every channel of the relay kept, as one at a time keeps them.
//
// Silent hosts: 40 addresses on 20 hosts and 200 on 20, every host accepting the connection
// and never answering, the commonest dead address out there. Many at once only (one at a
// time is a 10-s wait an address); the floor is one such wait plus the run's fixed waits.
//
// The stream kit (kit_plan.h): its first 250, 500 and 1,000 sources, over 142 hosts of 1 to
// 150 addresses on loopback addresses of their own, with the mix a search meets out there.
// Two floors, from what a probe by itself waits at each address: without a cap, the run's
// fixed waits plus the longest single wait; under the engine's cap, the fixed waits plus the
// longer of that wait and the sum of all waits divided by the cap (shown beside it: an address
// that never answers waits without holding a place, so the cap does not bound the run by it).
// Targets: the files are the same as one at a time (when that run is at hand); many at once
// within 1.3 times the floor with no cap; every live address kept and no dead one.
//
// A lineup: the demo site's 30-channel lineup set, each channel searched by its name one
// after another on a site that takes 0.4 s to answer a page, once probed with the engine's
// limits and once not probed; the first channel has an address that never answers. The
// probes run while the later channels are searched, so the target is the probed run within
// 1.3 times the unprobed one, every channel served, and (probed) every live address kept and
// no dead one.
//
// Every run is a process of its own (measured_run.h), so each row also has the run's peak
// memory and its longest event-loop gap (a 10 ms timer that records how late it fires).
// Exits with 1 when a target is missed. --help tells the arguments: the sets, and how to
// skip or keep the kit's one-at-a-time runs. STREVO_MEASURE_VERBOSE=1 prints the status
// line as it changes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "demo_site.h"
#include "kit_plan.h"
#include "measured_run.h"
#include "output/output_folder.h"
#include "platform/file_path.h"
#include "measure_history.h"
#include "stream_kit.h"
#include "support/demo_streams.h"
#include "support/read_file.h"
#include "support/search_site.h"
#include "support/test_servers.h"
#include "text/code_page.h"

using namespace strevo;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using bench::RunMeasurement;
using bench::Seconds;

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
// The window's page count, more than any demo set needs.
constexpr int demo_pages = 30;

// What a run leaves behind that must not depend on how many probes ran at once.
struct Files {
    std::string list;
    std::string playlist;
    std::string report_rows;  // without the time each probe took
    bool operator==(const Files&) const = default;
};

struct Measurement {
    RunMeasurement run;
    Files files;
    int relay_requests = 0;  // requests the demo relay was asked during the run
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

Measurement measure(const std::string& site, const std::string& keyword, int pages,
                    bool one_at_a_time, const fs::path& dir, bool media_step = false) {
    Measurement m;
    m.run = bench::measure_in_child({.site = site,
                                     .keyword = keyword,
                                     .pages = pages,
                                     .one_at_a_time = one_at_a_time,
                                     .folder = dir,
                                     .measure = media_step});
    if (!m.run.completed) std::fprintf(stderr, "  the run in %s did not finish\n", dir.c_str());
    m.files = read_files(dir, keyword);
    return m;
}

bool both_wrote_the_same(const Measurement& one, const Measurement& many) {
    return one.run.outcome == RunOutcome::files_written &&
           many.run.outcome == RunOutcome::files_written && !one.files.list.empty() &&
           one.files == many.files;
}

const char* verdict(bool passed) {
    return passed ? "PASS" : "FAIL";
}

std::string fixed(double value, const char* unit = "") {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f%s", value, unit);
    return text;
}

// The run's fixed waits for this many sources.
Seconds fixed_waits(int sources) {
    const int pages = (sources + results_per_page - 1) / results_per_page;
    return page_count_wait + step_wait * (pages + sources);
}

// ---- The demo site's sets

struct DemoSetUnderTest {
    demo::BenchmarkSet set;
    const char* name;
    std::string keyword;
    int sources = 0;
    std::optional<Seconds> floor;             // when the set has silent addresses
    std::vector<std::string> relay_channels;  // the addresses on the relay
    bool floor_is_target = false;
};

int relay_requests(const demo::DemoSite& site, const DemoSetUnderTest& set) {
    const std::map<std::string, int> hits = site.stream_hits();
    int requests = 0;
    for (const std::string& address : set.relay_channels) {
        const auto found = hits.find(address.substr(site.stream_hosts().relay_base().size()));
        if (found != hits.end()) requests += found->second;
    }
    return requests;
}

Measurement measure_demo(const demo::DemoSite& site, const DemoSetUnderTest& set,
                         bool one_at_a_time, const fs::path& dir) {
    const int relay_before = relay_requests(site, set);
    Measurement m = measure(site.base(), set.keyword, demo_pages, one_at_a_time, dir);
    m.relay_requests = relay_requests(site, set) - relay_before;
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
    return *longest + fixed_waits(static_cast<int>(entries.size()));
}

DemoSetUnderTest describe(const demo::DemoSite& site, demo::BenchmarkSet set, const char* name) {
    const std::vector<demo::DemoEntry>& entries = site.benchmark_entries(set);
    DemoSetUnderTest described{set, name, demo::benchmark_set_keyword(benchmark_keyword, set),
                               static_cast<int>(entries.size()),
                               floor_of(entries, site.stream_hosts())};
    for (const demo::DemoEntry& entry : entries) {
        if (test::port_in(entry.address) == site.stream_hosts().relay_port)
            described.relay_channels.push_back(entry.address);
    }
    described.floor_is_target = set == demo::BenchmarkSet::silent_host;
    return described;
}

int channels_kept(const DemoSetUnderTest& set, const Measurement& m) {
    return static_cast<int>(std::count_if(
        set.relay_channels.begin(), set.relay_channels.end(), [&](const std::string& address) {
            return m.files.list.find("," + address + "\r\n") != std::string::npos;
        }));
}

// Prints the set's row; false when it misses a target.
bool report(const DemoSetUnderTest& set, const Measurement& one, const Measurement& many) {
    const bool identical = both_wrote_the_same(one, many);
    bool passed = identical;
    std::string floor = "-", ratio = "-", floor_target = "-", kept = "-", kept_target = "-";
    if (set.floor) {
        const double r = many.run.seconds / set.floor->count();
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
    const std::string gaps = fixed(one.run.longest_gap_ms) + " / " + fixed(many.run.longest_gap_ms);
    std::printf("%-12s %7d %13s %12s %9s %6s %9s %10s %17s  %-5s %-5s %-5s\n", set.name,
                set.sources, fixed(one.run.seconds, " s").c_str(),
                fixed(many.run.seconds, " s").c_str(), floor.c_str(), ratio.c_str(),
                identical ? "yes" : "no", kept.c_str(), gaps.c_str(), verdict(identical),
                floor_target.c_str(), kept_target.c_str());
    return passed;
}

bool measure_demo_sets(const std::vector<std::pair<demo::BenchmarkSet, const char*>>& sets,
                       const fs::path& dir) {
    demo::DemoSite site;
    if (!site.start({.port = 0, .benchmark_keyword = benchmark_keyword})) {
        std::fprintf(stderr, "the demo site cannot start\n");
        return false;
    }
    std::vector<DemoSetUnderTest> described;
    std::vector<std::pair<Measurement, Measurement>> measured;
    for (const auto& [set, name] : sets) {
        const DemoSetUnderTest& s = described.emplace_back(describe(site, set, name));
        std::fprintf(stderr, "measuring %s (%d sources)...\n", name, s.sources);
        const Measurement one = measure_demo(site, s, true, dir / name / "one");
        const Measurement many = measure_demo(site, s, false, dir / name / "many");
        measured.emplace_back(one, many);
    }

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
                    described[i].name, one.run.longest_gap_ms, one.run.gap_status.c_str(), "",
                    many.run.longest_gap_ms, many.run.gap_status.c_str());
    }
    for (size_t i = 0; i < described.size(); ++i) {
        if (described[i].relay_channels.empty()) continue;
        std::printf("\nrelay: %zu channels asked %d times one at a time, %d times many at once\n",
                    described[i].relay_channels.size(), measured[i].first.relay_requests,
                    measured[i].second.relay_requests);
    }
    return all_passed;
}

// ---- The stream kit's sets

struct KitSet {
    const char* name;
    int sources;
};
constexpr KitSet kit_sets[] = {{"kit250", 250}, {"kit500", 500}, {"kit1000", 1000}};

// How the kit sets' one-at-a-time runs are had.
struct ReferenceChoice {
    bool skip = false;
    fs::path cache;  // empty: measured every time
};

struct KitFloors {
    Seconds longest;
    Seconds waits_over_cap;  // the sum of every wait divided by the cap
    Seconds one_at_a_time;   // fixed + the sum of every wait
    Seconds uncapped;
    Seconds capped;
};

KitFloors floors_of(const bench::KitPlan& plan, int sources) {
    const std::vector<Seconds> waits = bench::probe_waits(plan, sources);
    Seconds sum(0), longest(0);
    for (const Seconds wait : waits) {
        sum += wait;
        longest = std::max(longest, wait);
    }
    const Seconds over_cap = sum / TransferLimits{}.at_once;
    const Seconds fixed_part = fixed_waits(sources);
    return {.longest = longest,
            .waits_over_cap = over_cap,
            .one_at_a_time = fixed_part + sum,
            .uncapped = fixed_part + longest,
            .capped = fixed_part + std::max(longest, over_cap)};
}

// The files with every address's port left out, so that runs on other ports compare (every
// host has a loopback address of its own).
Files without_ports(Files files, const bench::KitPlan& plan, const bench::StreamKit& kit) {
    for (std::string* text : {&files.list, &files.playlist, &files.report_rows}) {
        for (size_t h = 0; h < plan.hosts.size(); ++h) {
            const std::string with_port = kit.base(static_cast<int>(h)) + "/";
            const std::string without = "http://" + plan.hosts[h].ip + "/";
            for (size_t at = 0; (at = text->find(with_port, at)) != std::string::npos;
                 at += without.size())
                text->replace(at, with_port.size(), without);
        }
    }
    return files;
}

void write_file(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// A one-at-a-time run kept for later: its files without ports and what it measured.
void keep_reference(const fs::path& folder, const Measurement& m) {
    fs::create_directories(folder);
    write_file(folder / "list.txt", m.files.list);
    write_file(folder / "playlist.m3u", m.files.playlist);
    write_file(folder / "report-rows.txt", m.files.report_rows);
    std::ostringstream measured;
    measured << m.run.seconds << ' ' << m.run.longest_gap_ms << ' ' << m.run.peak_mib << ' '
             << static_cast<int>(m.run.outcome) << '\n'
             << m.run.gap_status << '\n';
    write_file(folder / "measured.txt", measured.str());
}

std::optional<Measurement> kept_reference(const fs::path& folder) {
    std::ifstream in(folder / "measured.txt");
    Measurement m;
    int outcome = 0;
    if (!(in >> m.run.seconds >> m.run.longest_gap_ms >> m.run.peak_mib >> outcome))
        return std::nullopt;
    in.ignore(1);
    std::getline(in, m.run.gap_status);
    m.run.outcome = static_cast<RunOutcome>(outcome);
    m.run.completed = true;
    m.files = {test::read_file(folder / "list.txt"), test::read_file(folder / "playlist.m3u"),
               test::read_file(folder / "report-rows.txt")};
    return m;
}

struct KitRow {
    KitSet set;
    int hosts = 0;
    int live = 0;  // distinct live addresses among its sources
    KitFloors floors;
    std::optional<Measurement> one;  // none when skipped
    bool one_cached = false;
    Measurement many;
    int live_kept = 0;
    int dead_kept = 0;
};

// The addresses in the list file, each "channel,address" line's address.
std::set<std::string> listed_addresses(const std::string& list) {
    std::set<std::string> addresses;
    std::istringstream lines(list);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t comma = line.find(",http");
        if (comma != std::string::npos) addresses.insert(line.substr(comma + 1));
    }
    return addresses;
}

void count_kept(KitRow& row, const bench::KitPlan& plan, const bench::StreamKit& kit) {
    std::set<std::string> live;
    for (const int stream : bench::live_streams(plan, row.set.sources))
        live.insert(kit.address(stream));
    row.live = static_cast<int>(live.size());
    for (const std::string& address : listed_addresses(row.many.files.list)) {
        ++(live.contains(address) ? row.live_kept : row.dead_kept);
    }
}

std::vector<test::SiteResult> site_results(const bench::KitPlan& plan, const bench::StreamKit& kit,
                                           int sources) {
    std::vector<test::SiteResult> results;
    for (int i = 0; i < sources; ++i) {
        const bench::KitSource& s = plan.sources[static_cast<size_t>(i)];
        results.push_back({s.channel, kit.address(s.stream), s.time, s.resolution});
    }
    return results;
}

KitRow measure_kit_set(const KitSet& set, const bench::KitPlan& plan, const bench::StreamKit& kit,
                       const ReferenceChoice& reference, const fs::path& dir) {
    KitRow row{.set = set,
               .hosts = bench::hosts_in(plan, set.sources),
               .floors = floors_of(plan, set.sources)};
    const test::SearchSite site(site_results(plan, kit, set.sources));
    const int pages = (set.sources + results_per_page - 1) / results_per_page;
    const fs::path cached =
        reference.cache.empty()
            ? fs::path()
            : reference.cache / (std::string(set.name) + "-" + bench::plan_digest(plan));
    if (!reference.skip && !cached.empty()) {
        row.one = kept_reference(cached);
        row.one_cached = row.one.has_value();
    }
    if (!reference.skip && !row.one) {
        std::fprintf(stderr, "measuring %s one at a time (%d sources)...\n", set.name, set.sources);
        row.one = measure(site.base(), set.name, pages, true, dir / set.name / "one");
        row.one->files = without_ports(row.one->files, plan, kit);
        if (!cached.empty() && row.one->run.completed) keep_reference(cached, *row.one);
    }
    std::fprintf(stderr, "measuring %s many at once (%d sources)...\n", set.name, set.sources);
    row.many = measure(site.base(), set.name, pages, false, dir / set.name / "many");
    count_kept(row, plan, kit);
    row.many.files = without_ports(row.many.files, plan, kit);
    return row;
}

std::string mib(double value) {
    return fixed(value, " MiB");
}

// Prints the set's row; false when it misses a target.
bool report(const KitRow& row) {
    const double capped_ratio = row.many.run.seconds / row.floors.capped.count();
    const double uncapped_ratio = row.many.run.seconds / row.floors.uncapped.count();
    const bool within_floor = uncapped_ratio <= floor_allowance;
    const bool kept_right = row.live_kept == row.live && row.dead_kept == 0 &&
                            row.many.run.outcome == RunOutcome::files_written;
    std::string one = "-", identical = "-", files_target = "-";
    bool passed = within_floor && kept_right && row.many.run.completed;
    if (row.one) {
        const bool same = both_wrote_the_same(*row.one, row.many);
        one = fixed(row.one->run.seconds, row.one_cached ? " s*" : " s");
        identical = same ? "yes" : "no";
        files_target = verdict(same);
        passed = passed && same;
    }
    const std::string kept = std::to_string(row.live_kept) + "/" + std::to_string(row.live);
    std::printf(
        "%-8s %7d %5d %13s %12s %10s %11s %6s %11s %6s %9s %9s %4d %11s %9s  %-5s %-5s %-5s\n",
        row.set.name, row.set.sources, row.hosts, one.c_str(),
        fixed(row.many.run.seconds, " s").c_str(),
        fixed(row.floors.waits_over_cap.count(), " s").c_str(),
        fixed(row.floors.capped.count(), " s").c_str(), fixed(capped_ratio).c_str(),
        fixed(row.floors.uncapped.count(), " s").c_str(), fixed(uncapped_ratio).c_str(),
        identical.c_str(), kept.c_str(), row.dead_kept, mib(row.many.run.peak_mib).c_str(),
        fixed(row.many.run.longest_gap_ms).c_str(), files_target.c_str(), verdict(within_floor),
        verdict(kept_right));
    return passed;
}

void print_kit_details(const std::vector<KitRow>& rows, const bench::KitPlan& plan) {
    std::printf(
        "\nEach run's longest loop gap, with the status line when it ended, and its peak "
        "memory:\n");
    for (const KitRow& row : rows) {
        if (row.one) {
            std::printf("%-8s one at a time %8.2f ms  %10s  %s%s\n", row.set.name,
                        row.one->run.longest_gap_ms, mib(row.one->run.peak_mib).c_str(),
                        row.one->run.gap_status.c_str(),
                        row.one_cached ? "  (kept from an earlier run)" : "");
        }
        std::printf("%-8s many at once  %8.2f ms  %10s  %s\n", row.set.name,
                    row.many.run.longest_gap_ms, mib(row.many.run.peak_mib).c_str(),
                    row.many.run.gap_status.c_str());
    }
    // One at a time waits for every address in turn: fixed + the sum of waits, which shows
    // whether the plan's waits are the ones the probes meet.
    std::printf("\nThe kit: seed %u, digest %s.\n", plan.seed, bench::plan_digest(plan).c_str());
    for (const KitRow& row : rows) {
        std::printf("%-8s longest single wait %.2f s, fixed + the sum of waits %.2f s\n",
                    row.set.name, row.floors.longest.count(), row.floors.one_at_a_time.count());
    }
}

bool measure_kit_sets(const std::vector<KitSet>& sets, const ReferenceChoice& reference,
                      const fs::path& dir) {
    const bench::KitPlan plan = bench::stream_kit_plan();
    bench::StreamKit kit;
    if (!kit.start(plan)) {
        std::fprintf(stderr, "the stream kit cannot start\n");
        return false;
    }
    std::vector<KitRow> rows;
    for (const KitSet& set : sets) rows.push_back(measure_kit_set(set, plan, kit, reference, dir));

    const int cap = TransferLimits{}.at_once;
    std::printf(
        "\nThe stream kit: one probe at a time, then the engine's limits (%d at once, from %d to "
        "one "
        "host and port).\n"
        "Fixed waits: %.0f s before the pages + 1 ms a page and an entry. Floor with no cap: fixed "
        "+ "
        "the longest single wait;\n"
        "floor under the cap: fixed + the longer of that wait and the sum of waits / %d. Target "
        "within "
        "%.1fx the floor with no cap.\n"
        "A time marked * is an earlier run's, kept in the reference folder.\n\n",
        cap, TransferLimits{}.per_host_start, page_count_wait.count(), cap, floor_allowance);
    std::printf(
        "%-8s %7s %5s %13s %12s %10s %11s %6s %11s %6s %9s %9s %4s %11s %9s  %-5s %-5s %-5s\n",
        "set", "sources", "hosts", "one at a time", "many at once", "waits/cap", "floor (cap)",
        "ratio", "floor (none)", "ratio", "identical", "live kept", "dead", "peak memory",
        "gap (ms)", "files", "floor", "kept");
    bool all_passed = true;
    for (const KitRow& row : rows) all_passed = report(row) && all_passed;
    print_kit_details(rows, plan);
    std::printf("Requests the relays turned away, their places taken: %d\n", kit.relay_refusals());
    return all_passed;
}

// ---- Silent hosts

struct SilentSet {
    const char* name;
    int sources;
    int hosts;
};
constexpr SilentSet silent_sets[] = {{"silent40", 40, 20}, {"silent200", 200, 20}};

// Every host silent, its addresses plain streams (a 10-s wait each), listed host after host
// in turn.
bench::KitPlan silent_plan(const SilentSet& set) {
    bench::KitPlan plan;
    for (int h = 0; h < set.hosts; ++h)
        plan.hosts.push_back({.ip = "127.2.0." + std::to_string(h + 1), .kind = bench::HostKind::silent});
    for (int i = 0; i < set.sources; ++i) {
        plan.streams.push_back(
            {.host = i % set.hosts, .path = "/silent/" + std::to_string(i) + ".ts", .kind = bench::StreamKind::plain});
        plan.sources.push_back({"S" + std::to_string(i), i, "2026-12-01", ""});
    }
    return plan;
}

bool measure_silent_sets(const std::vector<SilentSet>& sets, const fs::path& dir) {
    std::printf(
        "\nSilent hosts, many at once (%d at once, %d open at most, from %d to one host and port).\n"
        "Floor: one silent wait (%.0f s) + %.0f s before the pages + 1 ms a page and an entry.\n\n",
        TransferLimits{}.at_once, TransferLimits{}.open_at_most, TransferLimits{}.per_host_start,
        silent_other_wait.count(), page_count_wait.count());
    std::printf("%-10s %7s %5s %12s %9s %6s %11s\n", "set", "sources", "hosts", "many at once", "floor", "ratio",
                "peak memory");
    bool all_finished = true;
    for (const SilentSet& set : sets) {
        const bench::KitPlan plan = silent_plan(set);
        bench::StreamKit kit;
        if (!kit.start(plan)) {
            std::fprintf(stderr, "the silent hosts cannot start\n");
            return false;
        }
        const test::SearchSite site(site_results(plan, kit, set.sources));
        const int pages = (set.sources + results_per_page - 1) / results_per_page;
        std::fprintf(stderr, "measuring %s many at once (%d sources)...\n", set.name, set.sources);
        const Measurement many = measure(site.base(), set.name, pages, false, dir / set.name);
        const Seconds floor = silent_other_wait + fixed_waits(set.sources);
        std::printf("%-10s %7d %5d %12s %9s %6s %11s\n", set.name, set.sources, set.hosts,
                    fixed(many.run.seconds, " s").c_str(), fixed(floor.count(), " s").c_str(),
                    fixed(many.run.seconds / floor.count()).c_str(), mib(many.run.peak_mib).c_str());
        all_finished = all_finished && many.run.completed;
    }
    return all_finished;
}

// ---- Hostile playlists

// 200 playlist addresses, each "#EXTM3U" and then a mebibyte of blank lines, probed and
// measured many at once: what reading them costs the run's memory, beside an ordinary run's.
bool measure_hostile_playlists(const fs::path& dir) {
    constexpr int sources = 200;
    test::HttpFixture server;
    server.server().new_task_queue = [] { return new httplib::ThreadPool(sources); };
    const std::string body = "#EXTM3U\n" + std::string(size_t{1} << 20, '\n');
    server.server().Get(R"(/hostile/\d+\.m3u8)", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(body, "application/vnd.apple.mpegurl");
    });
    server.start();
    std::vector<test::SiteResult> results;
    for (int i = 0; i < sources; ++i)
        results.push_back({"H" + std::to_string(i), server.base() + "/hostile/" + std::to_string(i) + ".m3u8"});
    const test::SearchSite site(results);
    const int pages = (sources + results_per_page - 1) / results_per_page;
    std::fprintf(stderr, "measuring hostile-playlists many at once with the media step (%d sources)...\n", sources);
    const Measurement many = measure(site.base(), "hostile", pages, false, dir / "hostile-playlists", true);
    std::printf("\nHostile playlists: %d playlists of a mebibyte of blank lines, probed and measured many at once.\n\n",
                sources);
    std::printf("%-18s %7s %12s %11s %10s\n", "set", "sources", "many at once", "peak memory", "read");
    std::printf("%-18s %7d %12s %11s %10s\n", "hostile-playlists", sources, fixed(many.run.seconds, " s").c_str(),
                mib(many.run.peak_mib).c_str(), mib(many.run.read_mib).c_str());
    return many.run.completed;
}

// ---- A lineup

// What a site out there takes to answer a result page. At this pace the lineup set's searches
// after its first channel take longer than that channel's silent address waits, so probes
// that overlap the searches cost the run almost nothing.
constexpr std::chrono::milliseconds lineup_page_time{400};
constexpr const char* lineup_file_stem = "lineup30";

// The lineup file of the set's channels, one group, as a user would write it.
fs::path write_lineup_file(const fs::path& folder, const std::string& set_keyword) {
    fs::create_directories(folder);
    const fs::path file = folder / (std::string(lineup_file_stem) + ".txt");
    std::string text = "# 基准：" + std::to_string(demo::lineup_benchmark_channels) + " 个频道\n基准频道,#genre#\n";
    for (int channel = 1; channel <= demo::lineup_benchmark_channels; ++channel)
        text += demo::lineup_benchmark_channel(set_keyword, channel) + "\n";
    write_file(file, text);
    return file;
}

Measurement measure_lineup_run(const demo::DemoSite& site, const fs::path& lineup, bool probed,
                               const fs::path& dir) {
    Measurement m;
    m.run = bench::measure_in_child({.site = site.base(),
                                     .keyword = lineup_file_stem,
                                     .pages = demo_pages,
                                     .folder = dir,
                                     .check = probed,
                                     .lineup = lineup});
    if (!m.run.completed) std::fprintf(stderr, "  the run in %s did not finish\n", dir.c_str());
    const OutputPaths paths = output_paths(dir, safe_keyword(gbk(lineup_file_stem)), probed);
    m.files = {test::read_file(paths.list), test::read_file(paths.playlist),
               without_last_field(test::read_file(paths.report))};
    return m;
}

// How many of the lineup's channels have a source in the list file.
int channels_served(const std::string& list, const std::string& set_keyword) {
    int served = 0;
    for (int channel = 1; channel <= demo::lineup_benchmark_channels; ++channel) {
        const std::string line_start = "\n" + demo::lineup_benchmark_channel(set_keyword, channel) + ",http";
        served += ("\n" + list).find(line_start) != std::string::npos ? 1 : 0;
    }
    return served;
}

// The lineup set's 30 channels searched one after another, probed with the engine's limits
// and not probed at all. Target: the probed run within 1.3 times the unprobed one, every
// channel served by both.
bool measure_lineup(const fs::path& dir) {
    demo::DemoSite site;
    if (!site.start({.port = 0, .benchmark_keyword = benchmark_keyword, .page_answer_time = lineup_page_time})) {
        std::fprintf(stderr, "the demo site cannot start\n");
        return false;
    }
    const std::string set_keyword = demo::benchmark_set_keyword(benchmark_keyword, demo::BenchmarkSet::lineup);
    const int sources = static_cast<int>(site.benchmark_entries(demo::BenchmarkSet::lineup).size());
    const fs::path lineup = write_lineup_file(dir / "lineup-file", set_keyword);
    std::fprintf(stderr, "measuring lineup, probed (%d channels)...\n", demo::lineup_benchmark_channels);
    const Measurement probed = measure_lineup_run(site, lineup, true, dir / "lineup" / "probed");
    std::fprintf(stderr, "measuring lineup, not probed (%d channels)...\n", demo::lineup_benchmark_channels);
    const Measurement unprobed = measure_lineup_run(site, lineup, false, dir / "lineup" / "unprobed");

    const double ratio = unprobed.run.seconds > 0 ? probed.run.seconds / unprobed.run.seconds : 0;
    const int served_probed = channels_served(probed.files.list, set_keyword);
    const int served_unprobed = channels_served(unprobed.files.list, set_keyword);
    const bool written = probed.run.completed && unprobed.run.completed &&
                         probed.run.outcome == RunOutcome::files_written &&
                         unprobed.run.outcome == RunOutcome::files_written;
    const bool within = written && ratio <= floor_allowance;
    // Probed, every live address is kept and no dead one; not probed, every address.
    int live = 0, live_kept = 0, dead_kept = 0;
    const std::set<std::string> kept = listed_addresses(probed.files.list);
    for (const demo::DemoEntry& entry : site.benchmark_entries(demo::BenchmarkSet::lineup)) {
        const bool alive = test::demo_stream_alive(entry.address, site);
        live += alive ? 1 : 0;
        if (kept.contains(entry.address)) ++(alive ? live_kept : dead_kept);
    }
    const int kept_unprobed = static_cast<int>(listed_addresses(unprobed.files.list).size());
    const bool kept_right = served_probed == demo::lineup_benchmark_channels &&
                            served_unprobed == demo::lineup_benchmark_channels && live_kept == live &&
                            dead_kept == 0 && kept_unprobed == sources;
    std::printf(
        "\nA lineup of %d channels searched one after another (the site answers a page in %lld ms), probed with\n"
        "the engine's limits beside not probed; its first channel has an address that never answers (%.0f s).\n"
        "Target: probed within %.1fx the unprobed run; every channel served, probed every live address kept\n"
        "and no dead one, not probed every address.\n\n",
        demo::lineup_benchmark_channels, static_cast<long long>(lineup_page_time.count()),
        silent_other_wait.count(), floor_allowance);
    std::printf("%-8s %8s %7s %9s %10s %6s %9s %9s %4s %10s %17s  %-5s %-5s\n", "set", "channels", "sources",
                "probed", "unprobed", "ratio", "served", "live kept", "dead", "unprobed", "loop gaps (ms)", "time",
                "kept");
    const std::string served_text = std::to_string(served_probed) + "/" + std::to_string(served_unprobed);
    const std::string live_text = std::to_string(live_kept) + "/" + std::to_string(live);
    const std::string unprobed_text = std::to_string(kept_unprobed) + "/" + std::to_string(sources);
    const std::string gaps = fixed(probed.run.longest_gap_ms) + " / " + fixed(unprobed.run.longest_gap_ms);
    std::printf("%-8s %8d %7d %9s %10s %6s %9s %9s %4d %10s %17s  %-5s %-5s\n", "lineup",
                demo::lineup_benchmark_channels, sources, fixed(probed.run.seconds, " s").c_str(),
                fixed(unprobed.run.seconds, " s").c_str(), fixed(ratio).c_str(), served_text.c_str(),
                live_text.c_str(), dead_kept, unprobed_text.c_str(), gaps.c_str(), verdict(within),
                verdict(kept_right));
    std::printf("lineup   probed: the status line when the longest loop gap ended: %s\n",
                probed.run.gap_status.c_str());
    return within && kept_right;
}

// ---- The command line

// ---- What the media step costs

struct MediaCostRow {
    const char* name;
    int sources = 0;
    Measurement without;
    Measurement with;
};

int lines_in(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

void print_media_cost(const std::vector<MediaCostRow>& rows) {
    std::printf(
        "\nThe media step: each search with the engine's limits, probing only, then probing and reading each\n"
        "live stream's media (at most %zu KB and %lld s of it). Bytes read: all the run received from the\n"
        "network, the answers' headers and bodies.\n\n",
        ProbeLimits{}.media_bytes >> 10, static_cast<long long>(ProbeLimits{}.media_time.count() / 1000));
    std::printf("%-10s %7s %11s %11s %6s %12s %12s %8s %8s %11s %11s\n", "set", "sources", "probing", "measuring",
                "ratio", "read (MiB)", "read (MiB)", "kept", "kept", "peak (MiB)", "peak (MiB)");
    for (const MediaCostRow& r : rows) {
        std::printf("%-10s %7d %11s %11s %6s %12.2f %12.2f %8d %8d %11.2f %11.2f\n", r.name, r.sources,
                    fixed(r.without.run.seconds, " s").c_str(), fixed(r.with.run.seconds, " s").c_str(),
                    fixed(r.with.run.seconds / r.without.run.seconds).c_str(), r.without.run.read_mib,
                    r.with.run.read_mib, lines_in(r.without.files.list), lines_in(r.with.files.list),
                    r.without.run.peak_mib, r.with.run.peak_mib);
    }
}

// The 60-source spread set of the demo site and the kit's 1,000, each without and with it.
bool measure_media_cost(const fs::path& dir) {
    demo::DemoSite site;
    bench::StreamKit kit;
    const bench::KitPlan plan = bench::stream_kit_plan();
    if (!site.start({.port = 0, .benchmark_keyword = benchmark_keyword}) || !kit.start(plan)) {
        std::fprintf(stderr, "the demo site or the stream kit cannot start\n");
        return false;
    }
    std::vector<MediaCostRow> rows;
    const DemoSetUnderTest spread = describe(site, demo::BenchmarkSet::spread, "spread");
    std::fprintf(stderr, "measuring the media step on spread (%d sources)...\n", spread.sources);
    rows.push_back({"spread", spread.sources,
                    measure(site.base(), spread.keyword, demo_pages, false, dir / "media-spread" / "probe"),
                    measure(site.base(), spread.keyword, demo_pages, false, dir / "media-spread" / "measure", true)});
    const int sources = 1000;
    const test::SearchSite kit_site(site_results(plan, kit, sources));
    const int pages = (sources + results_per_page - 1) / results_per_page;
    std::fprintf(stderr, "measuring the media step on kit1000 (%d sources)...\n", sources);
    rows.push_back({"kit1000", sources, measure(kit_site.base(), "kit1000", pages, false, dir / "media-kit" / "probe"),
                    measure(kit_site.base(), "kit1000", pages, false, dir / "media-kit" / "measure", true)});
    print_media_cost(rows);
    return std::all_of(rows.begin(), rows.end(), [](const MediaCostRow& r) {
        return r.without.run.outcome == RunOutcome::files_written && r.with.run.outcome == RunOutcome::files_written;
    });
}

const char* const usage =
    "usage: strevo-measure-run [SET...] [--no-reference] [--reference-cache DIR] | --help\n"
    "  SET  the demo site's spread, silent-host, relay (all three when no SET is named);\n"
    "       the stream kit's kit250, kit500, kit1000 (its first 250, 500 and 1,000 sources),\n"
    "       or kit for all three; media: the media step's cost on spread and kit1000;\n"
    "       silent40, silent200: 40 and 200 silent addresses on 20 hosts, many at once;\n"
    "       hostile-playlists: 200 playlists of a mebibyte of blank lines, measured;\n"
    "       lineup: a lineup of 30 channels, probed beside not probed (with the demo\n"
    "       site's three when no SET is named);\n"
    "       history (alone): recording runs of 1,000 sources in the run history\n"
    "  --no-reference         the kit sets without their one-at-a-time runs (the 1,000 wait\n"
    "                         about 5 minutes); their files are then not compared\n"
    "  --reference-cache DIR  each kit set's one-at-a-time run is kept in DIR, under the kit's\n"
    "                         digest, and taken from there when it is there already; remove\n"
    "                         it to measure again\n";

struct Choice {
    std::vector<std::pair<demo::BenchmarkSet, const char*>> demo_sets;
    std::vector<KitSet> kit_sets;
    std::vector<SilentSet> silent_sets;
    ReferenceChoice reference;
    bool media = false;
    bool hostile_playlists = false;
    bool lineup = false;
};

std::optional<Choice> chosen(int argc, char** argv) {
    const std::pair<demo::BenchmarkSet, const char*> demo_sets[] = {
        {demo::BenchmarkSet::spread, "spread"},
        {demo::BenchmarkSet::silent_host, "silent-host"},
        {demo::BenchmarkSet::relay, "relay"}};
    Choice choice;
    std::set<std::string_view> named;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--no-reference") {
            choice.reference.skip = true;
        } else if (arg == "--reference-cache" && i + 1 < argc) {
            choice.reference.cache = argv[++i];
        } else if (arg == "media") {
            choice.media = true;
        } else if (arg == "hostile-playlists") {
            choice.hostile_playlists = true;
        } else if (arg == "lineup") {
            choice.lineup = true;
        } else if (arg == "kit") {
            for (const KitSet& set : kit_sets) named.insert(set.name);
        } else {
            named.insert(arg);
        }
    }
    const bool none_named = named.empty() && !choice.media && !choice.hostile_playlists && !choice.lineup;
    if (none_named) choice.lineup = true;
    for (const auto& set : demo_sets) {
        if (none_named || named.erase(set.second) > 0) choice.demo_sets.push_back(set);
    }
    for (const KitSet& set : kit_sets) {
        if (named.erase(set.name) > 0) choice.kit_sets.push_back(set);
    }
    for (const SilentSet& set : silent_sets) {
        if (named.erase(set.name) > 0) choice.silent_sets.push_back(set);
    }
    if (!named.empty()) return std::nullopt;  // a name that is no set
    return choice;
}

}  // namespace

int main(int argc, char** argv) {
    if (bench::is_one_run(argc, argv)) return bench::one_run(argc, argv);
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::printf("%s", usage);
        return 0;
    }
    set_program_code_page(code_page_gbk);
    if (argc == 2 && std::string_view(argv[1]) == "history")
        return bench::measure_history_cost(fs::temp_directory_path() / "strevo_measure_run") ? 0 : 1;
    const std::optional<Choice> choice = chosen(argc, argv);
    if (!choice) {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }
    const fs::path dir = fs::temp_directory_path() / "strevo_measure_run";
    bool all_passed = true;
    if (!choice->demo_sets.empty()) all_passed = measure_demo_sets(choice->demo_sets, dir);
    if (!choice->kit_sets.empty())
        all_passed = measure_kit_sets(choice->kit_sets, choice->reference, dir) && all_passed;
    if (!choice->silent_sets.empty()) all_passed = measure_silent_sets(choice->silent_sets, dir) && all_passed;
    if (choice->lineup) all_passed = measure_lineup(dir) && all_passed;
    if (choice->hostile_playlists) all_passed = measure_hostile_playlists(dir) && all_passed;
    if (choice->media) all_passed = measure_media_cost(dir) && all_passed;
    fs::remove_all(dir);
    return all_passed ? 0 : 1;
}
