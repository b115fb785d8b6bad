/*
 * Measures one search run in a separate process and reports the numbers back. measure_in_child
 * empties the output folder, starts this same executable with a one-run flag and nine arguments,
 * reads its standard output through a pipe, and parses it with read_measurement. In the child,
 * is_one_run spots the flag, and one_run rebuilds the request from argv and calls measure_here.
 * measure_here runs the search while a precise 10 ms timer records its own lateness, then prints
 * "name value" lines. The argument order must match between measure_in_child and one_run, and the
 * printed names must match read_measurement.
 */
#include "measured_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "app/qt/qt_event_loop.h"
#include "net/transfer_engine.h"
#include "platform/file_path.h"
#include "platform/run_directory.h"
#include "run/lineup_run.h"
#include "support/fake_view.h"
#include "text/code_page.h"

// Passed to posix_spawn so the child inherits this process's environment, including
// STREVO_MEASURE_VERBOSE.
extern char** environ;

namespace strevo::bench {
namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr std::string_view one_run_flag = "--one-run";
constexpr std::chrono::milliseconds tick = std::chrono::milliseconds(10);

const RunOptions one_at_a_time{.limits = {.at_once = 1, .per_host_start = 1}};

// The peak of this process's own memory. Not the rusage a parent reads with wait4: the
// system counts into it the parent's memory as it was when the child was started (the
// child's first image is a copy of the parent's, or the parent's itself), here the size of
// the whole kit and its sites.
double own_peak_mib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // A line such as "VmHWM:    20480 kB": atof skips the blanks after the six-character
        // prefix and stops at " kB", so 20480 / 1024 gives 20 MiB. If no such line is found, the
        // result is 0.
        if (line.starts_with("VmHWM:")) return std::atof(line.c_str() + 6) / 1024.0;  // in kB
    }
    return 0;
}

// Bytes this process has received from the network so far.
double read_so_far_mib() { return static_cast<double>(bytes_received_by_process()) / (1024.0 * 1024.0); }

// Performs the run and writes what it measured to standard output, one "name value" a line.
int measure_here(const RunRequest& request) {
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QElapsedTimer since_tick;
    std::string status;
    RunMeasurement m;
    // The timer can only fire when the event loop turns, so lateness measures how long the loop
    // was blocked. For example, a tick 35 ms after the last one is 35 − 10 = 25 ms late. The
    // status current at that moment is kept with the longest gap.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const double late = static_cast<double>(since_tick.nsecsElapsed()) / 1e6 -
                            static_cast<double>(tick.count());
        if (late > m.longest_gap_ms) {
            m.longest_gap_ms = late;
            m.gap_status = status;
        }
        since_tick.restart();
    });
    test::FakeView view;
    view.keyword_text = gbk(request.keyword);
    view.pages = std::to_string(request.pages);
    view.measure = request.measure;
    view.check = request.check;
    const bool verbose = std::getenv("STREVO_MEASURE_VERBOSE") != nullptr;
    // status is captured by reference, so the ticker's lambda always sees the latest status text.
    view.on_status = [&](const std::string& text) {
        status = text_to_utf8(text);
        if (verbose) std::fprintf(stderr, "%s\n", status.c_str());
    };
    RunOptions options = request.one_at_a_time ? one_at_a_time : RunOptions{};
    options.search_base = request.site;
    options.output_folder = request.folder;
    options.library = {run_directory() / ".." / "lib" / "libxl.so", {}};

    since_tick.start();
    ticker.start(static_cast<int>(tick.count()));
    // Bytes received before the run are subtracted, so read_mib counts only the run's own traffic.
    const double read_before = read_so_far_mib();
    const auto start = Clock::now();
    m.outcome = request.lineup.empty() ? run_search(view, options) : run_lineup(view, options, request.lineup);
    m.seconds = Seconds(Clock::now() - start).count();
    ticker.stop();

    // status goes last and is read back to the end of its line, because it may contain spaces.
    std::printf("seconds %.4f\ngap_ms %.3f\noutcome %d\npeak_mib %.2f\nread_mib %.3f\nstatus %s\n", m.seconds,
                m.longest_gap_ms, static_cast<int>(m.outcome), own_peak_mib(), read_so_far_mib() - read_before,
                m.gap_status.c_str());
    return 0;
}

RunMeasurement read_measurement(const std::string& told) {
    RunMeasurement m;
    std::istringstream lines(told);
    int fields = 0;
    // Every name token counts toward fields, including unknown ones. A value that fails to parse
    // stops the loop before end of input.
    for (std::string name; lines >> name;) {
        if (name == "seconds") lines >> m.seconds;
        if (name == "gap_ms") lines >> m.longest_gap_ms;
        if (name == "peak_mib") lines >> m.peak_mib;
        if (name == "read_mib") lines >> m.read_mib;
        if (name == "outcome") {
            int outcome = 0;
            lines >> outcome;
            m.outcome = static_cast<RunOutcome>(outcome);
        }
        if (name == "status") {
            lines.ignore(1);
            // ignore(1) skips the single blank between "status" and its text.
            std::getline(lines, m.gap_status);
        }
        ++fields;
    }
    // A child that ended early prints fewer than six fields or leaves input unread, so the result
    // is not completed.
    m.completed = fields == 6 && lines.eof();
    return m;
}

// Starts this program again with the arguments, its standard output into a pipe and no
// other descriptor of ours (the kit's sockets stay here); what it wrote, and how it ended.
std::string run_myself(const std::vector<std::string>& arguments, int& wait_status) {
    // The pointers point into the strings in arguments, which outlive the spawn.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    // Descriptors above standard error are closed in the child, so the kit's sockets and the
    // pipe's read end stay only here. The duplicate made on standard output has no close-on-exec
    // flag.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must be closed; otherwise read never returns 0 and the
    // loop waits forever.
    close(pipe_ends[1]);
    std::string told;
    char buffer[4096];
    // The loop retries reads interrupted by a signal. It stops at end of file or on any other
    // error, and is skipped entirely if the spawn failed.
    for (ssize_t n; spawned == 0 && (n = read(pipe_ends[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            told.append(buffer, static_cast<size_t>(n));
        else if (errno != EINTR)
            break;
    }
    close(pipe_ends[0]);
    // wait_status stays -1 when nothing was spawned, so the exit check in measure_in_child fails.
    wait_status = -1;
    if (spawned == 0) waitpid(child, &wait_status, 0);
    return told;
}

}  // namespace

RunMeasurement measure_in_child(const RunRequest& request) {
    // Files from an earlier run would otherwise remain in the folder.
    std::filesystem::remove_all(request.folder);
    std::filesystem::create_directories(request.folder);
    int wait_status = 0;
    // These arguments become argv[0] to argv[9] in one_run. An empty lineup is sent as "-" so the
    // argument count stays at ten.
    const std::string told =
        run_myself({"strevo-measure-run", std::string(one_run_flag), request.site, request.keyword,
                    std::to_string(request.pages), request.one_at_a_time ? "one" : "engine",
                    request.folder.string(), request.measure ? "measure" : "probe",
                    request.check ? "check" : "no-check", request.lineup.empty() ? "-" : request.lineup.string()},
                   wait_status);
    RunMeasurement m = read_measurement(told);
    // A run counts as completed only when all six fields arrived and the child exited with code 0.
    m.completed = m.completed && WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0;
    return m;
}

bool is_one_run(int argc, char** argv) {
    return argc > 1 && argv[1] == one_run_flag;
}

int one_run(int argc, char** argv) {
    // Any other argument count exits with 2, which measure_in_child treats as not completed.
    if (argc != 10) return 2;
    // The code page is set before anything else, because the keyword is converted with gbk in
    // measure_here.
    set_program_code_page(code_page_gbk);
    QCoreApplication application(argc, argv);
    QtEventLoop loop;
    InstalledEventLoop installed(loop);
    const RunRequest request{.site = argv[2],
                             .keyword = argv[3],
                             .pages = std::atoi(argv[4]),
                             .one_at_a_time = std::string_view(argv[5]) == "one",
                             .folder = argv[6],
                             .measure = std::string_view(argv[7]) == "measure",
                             .check = std::string_view(argv[8]) == "check",
                             .lineup = std::string_view(argv[9]) == "-" ? std::filesystem::path() : argv[9]};
    return measure_here(request);
}

}  // namespace strevo::bench
