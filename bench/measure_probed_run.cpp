// strevo-measure-run: one probed search run through the real run code, over the demo site's
// benchmark set of 60 stream addresses that behave like the real world's (20 live, 10 slow
// but live, 10 that refuse, 20 that accept the connection and never answer), once with one probe at a time
// and once with the engine's limits. Prints both wall times, their ratio, and the longest
// gap between two turns of the event loop during each run (a 10 ms timer that records how
// late it fires), and checks that both runs wrote the same files.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/qt/event_loop_pump.h"
#include "platform/file_path.h"
#include "run/run_search.h"
#include "platform/run_directory.h"
#include "support/fake_view.h"
#include "support/files.h"
#include "demo_site.h"
#include "text/code_page.h"

using namespace strevo;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Measurement {
    double seconds = 0;
    double longest_gap_ms = 0;
    std::string list;
};

constexpr const char* keyword = "probe-benchmark";

Measurement measure(RunOptions options, const fs::path& dir) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    Measurement m;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QElapsedTimer since_tick;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const double late = static_cast<double>(since_tick.nsecsElapsed()) / 1e6 - 10.0;
        m.longest_gap_ms = std::max(m.longest_gap_ms, late);
        since_tick.restart();
    });
    test::FakeView view;
    view.keyword_text = keyword;
    if (std::getenv("STREVO_MEASURE_VERBOSE") != nullptr) {
        view.on_status = [](const std::string& status) { std::fprintf(stderr, "%s\n", text_to_utf8(status).c_str()); };
    }
    since_tick.start();
    ticker.start(10);
    const auto start = Clock::now();
    options.output_folder = text_from_path(dir) + "/";
    options.library = {run_directory() + "/../lib/libxl.so", {}};
    run_search(view, options);
    m.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ticker.stop();
    m.list = test::read_file(dir / "TXT直播源_probe-benchmark_已检测.txt");
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    set_program_code_page(code_page_gbk);
    QCoreApplication application(argc, argv);
    EventLoopPump pump;
    install_event_pump(&pump);

    // The demo site's benchmark set: the four kinds spread over 127.0.0.1 to 127.0.0.4.
    demo::DemoSite site;
    if (!site.start({.port = 0, .benchmark_keyword = keyword})) return 2;
    const fs::path dir = fs::temp_directory_path() / "strevo_measure_run";

    const Measurement one =
        measure({.search_base = site.base(), .limits = {.at_once = 1, .per_host_start = 1}, .lookahead = 0}, dir);
    const Measurement many = measure({.search_base = site.base()}, dir);
    fs::remove_all(dir);

    std::printf("60 addresses (20 live, 10 slow, 10 refused, 20 silent), 2 s of fixed waits\n");
    std::printf("one probe at a time: %7.2f s, longest event-loop gap %6.1f ms\n", one.seconds, one.longest_gap_ms);
    std::printf("32 at once, adaptive: %7.2f s, longest event-loop gap %6.1f ms\n", many.seconds, many.longest_gap_ms);
    std::printf("ratio %.1fx; files %s\n", one.seconds / many.seconds,
                one.list == many.list && !one.list.empty() ? "identical" : "DIFFERENT");
    return one.list == many.list ? 0 : 1;
}
