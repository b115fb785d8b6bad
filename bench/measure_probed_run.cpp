// strevo-measure-run: one probed search run through the real run code, over a fixture of 60
// stream addresses that behave like the real world's (20 live, 10 slow but live, 10 that
// refuse, 20 that accept the connection and never answer), once with one probe at a time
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

#include "app/event_loop_pump.h"
#include "app/probe_ahead.h"
#include "app/run_search.h"
#include "net/transfer_engine.h"
#include "support/fake_view.h"
#include "support/files.h"
#include "support/test_servers.h"
#include "text/code_page.h"

using namespace strevo;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Fixture {
    std::vector<std::unique_ptr<test::RawServer>> servers;
    std::vector<std::string> addresses;
};

// Five servers (host and port pairs) per kind, the addresses of a kind spread over them.
Fixture make_fixture() {
    Fixture fixture;
    using Responder = test::RawServer::Responder;
    const Responder live = [](const std::string&) { return test::http_response(200, "GGGG"); };
    const Responder silent = [](const std::string&) { return std::nullopt; };
    int slow_delay = 0;
    std::vector<test::RawServer*> live_servers, slow_servers, silent_servers;
    for (int s = 0; s < 5; ++s) {
        fixture.servers.push_back(std::make_unique<test::RawServer>(live));
        live_servers.push_back(fixture.servers.back().get());
        const int delay_ms = 300 + 150 * (slow_delay++ % 5);  // 0.3 to 0.9 s
        fixture.servers.push_back(std::make_unique<test::RawServer>([delay_ms](const std::string&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
            return std::optional<std::string>(test::http_response(200, "GGGG"));
        }));
        slow_servers.push_back(fixture.servers.back().get());
        fixture.servers.push_back(std::make_unique<test::RawServer>(silent));
        silent_servers.push_back(fixture.servers.back().get());
    }
    std::vector<int> refused_ports;
    for (int s = 0; s < 5; ++s) refused_ports.push_back(test::refused_port());
    // In the order of a result page: the kinds mixed as 2 live, 1 slow, 1 refused, 2 silent.
    for (int i = 0; i < 10; ++i) {
        const std::string n = std::to_string(i);
        fixture.addresses.push_back(live_servers[(2 * i) % 5]->url("/ts/a" + n));
        fixture.addresses.push_back(slow_servers[i % 5]->url("/ts/s" + n));
        fixture.addresses.push_back(silent_servers[(2 * i) % 5]->url("/ts/q" + n));
        fixture.addresses.push_back("http://127.0.0.1:" + std::to_string(refused_ports[i % 5]) + "/ts/r" + n);
        fixture.addresses.push_back(live_servers[(2 * i + 1) % 5]->url("/ts/b" + n));
        fixture.addresses.push_back(silent_servers[(2 * i + 1) % 5]->url("/ts/p" + n));
    }
    return fixture;
}

std::string result_page(const std::vector<std::string>& addresses) {
    std::string page = "About " + std::to_string(addresses.size()) + " results";
    for (size_t i = 0; i < addresses.size(); ++i) {
        page += "<div style=\"float: left;\"  >CCTV-" + std::to_string(i % 17 + 1) + "</div><img onclick=copyto(\"" +
                addresses[i] + "\")><i>2026-12-10 08:00 " + std::string(35, ' ') + "&#8226;1920x1080 </i>\n";
    }
    return page;
}

struct Measurement {
    double seconds = 0;
    double longest_gap_ms = 0;
    std::string list;
};

Measurement measure(const std::string& site, const fs::path& dir) {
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
    view.keyword_text = "CCTV";
    if (std::getenv("STREVO_MEASURE_VERBOSE") != nullptr) {
        view.on_status = [](const std::string& status) { std::fprintf(stderr, "%s\n", text_to_utf8(status).c_str()); };
    }
    since_tick.start();
    ticker.start(10);
    const auto start = Clock::now();
    run_search(view, site, utf8_to_text(dir.string()));
    m.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ticker.stop();
    m.list = test::read_file(dir / "整理好的直播源" / "TXT直播源_CCTV_已检测.txt");
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    set_program_code_page(code_page_gbk);
    QCoreApplication application(argc, argv);
    EventLoopPump pump;
    install_event_pump(&pump);

    const Fixture fixture = make_fixture();
    const std::string page = result_page(fixture.addresses);
    test::HttpFixture site(true);
    // 60 results: the site counts three pages (60 / 30 + 1), the last two of them empty.
    site.server().Get("/iptvsearch/", [&](const httplib::Request& request, httplib::Response& response) {
        response.set_content(request.get_param_value("page") == "1" ? page : "About 60 results", "text/html");
    });
    site.start();
    const fs::path dir = fs::temp_directory_path() / "strevo_measure_run";

    TransferEngine::instance().set_limits({.at_once = 1, .per_host = 1});
    ProbeAhead::set_lookahead(0);
    const Measurement one = measure(site.base(), dir);
    TransferEngine::instance().set_limits({});
    ProbeAhead::set_lookahead(64);
    const Measurement many = measure(site.base(), dir);
    fs::remove_all(dir);

    std::printf("60 addresses (20 live, 10 slow, 10 refused, 20 silent), 2 s of fixed waits\n");
    std::printf("one probe at a time: %7.2f s, longest event-loop gap %6.1f ms\n", one.seconds, one.longest_gap_ms);
    std::printf("32 at once, 6 a host: %7.2f s, longest event-loop gap %6.1f ms\n", many.seconds, many.longest_gap_ms);
    std::printf("ratio %.1fx; files %s\n", one.seconds / many.seconds,
                one.list == many.list && !one.list.empty() ? "identical" : "DIFFERENT");
    return one.list == many.list ? 0 : 1;
}
