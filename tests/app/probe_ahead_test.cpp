// Probes that run ahead of the walk decide exactly what probing one entry at a time does.
#include "app/probe_ahead.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "app/qt/event_loop_pump.h"
#include "app/run_search.h"
#include "support/fake_view.h"
#include "support/files.h"
#include "support/test_servers.h"
#include "text/code_page.h"

namespace strevo {
namespace {

namespace fs = std::filesystem;

// Streams that answer as their path says, counting every request by path.
class Streams {
public:
    // Installs the counting logger before the routes, then starts the server last, so every
    // request it can answer is counted; each path shape answers in one fixed way, and /gone
    // answers only 404.
    Streams() {
        auto& s = server_.server();
        // The logger runs on the server's threads while the test reads the counts, so each count
        // is taken under the mutex.
        s.set_logger([this](const httplib::Request& request, const httplib::Response&) {
            std::lock_guard lock(mutex_);
            ++hits_[request.path];
        });
        s.Get(R"(/live/\d+\.m3u8)", [](const auto&, auto& res) { res.set_content("#EXTM3U\n", "audio/mpegurl"); });
        s.Get(R"(/slow/\d+\.m3u8)", [](const auto&, auto& res) {
            // This answer is held for 400 ms, so when addresses are probed side by side, later
            // entries' probes can settle before entry D's.
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            res.set_content("#EXTM3U\n", "audio/mpegurl");
        });
        s.Get(R"(/bad/\d+\.m3u8)", [](const auto&, auto& res) { res.set_content("<html>gone</html>", "text/html"); });
        s.Get(R"(/flv/\d+\.flv)", [](const auto&, auto& res) { res.set_content("FLV", "video/x-flv"); });
        s.Get(R"(/gone/\d+\.flv)", [](const auto&, auto& res) { res.status = 404; });
        s.Get(R"(/ts/\d+)", [](const auto&, auto& res) { res.set_content("GGGG", "video/mp2t"); });
        server_.start();
    }
    std::string at(const std::string& path) const { return server_.base() + path; }
    // Hands back a copy taken under the lock, so comparing it cannot race a request still being
    // counted.
    std::map<std::string, int> hits() const {
        std::lock_guard lock(mutex_);
        return hits_;
    }
    // Run before each run, so its counts are that run's requests alone.
    void forget_hits() {
        std::lock_guard lock(mutex_);
        hits_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::map<std::string, int> hits_;
    // Last, so it stops (and its handlers with it) before what they count into goes away.
    test::HttpFixture server_;
};

// Builds one result of the search page: the name, the address inside copyto, then a date, 35
// blanks and a resolution.
std::string result_markup(const std::string& name, const std::string& address) {
    return "<div style=\"float: left;\"  >" + name + "</div><img onclick=copyto(\"" + address +
           "\")><i>2026-12-10 08:00 " + std::string(35, ' ') + "&#8226;1920x1080 </i>\n";
}

class ProbesAhead : public testing::Test {
protected:
    void SetUp() override {
        // Nothing listens on this port, so entry E fails without reaching Streams and never shows
        // in the counts.
        const std::string refused = "http://127.0.0.1:" + std::to_string(test::refused_port()) + "/x";
        // Repeats of a kept address (1, 3) and of addresses that fail (2, 7), among the rest.
        const std::vector<std::pair<std::string, std::string>> results = {
            {"A", streams.at("/live/1.m3u8")}, {"B", streams.at("/bad/2.m3u8")},  {"C", streams.at("/flv/3.flv")},
            {"A", streams.at("/live/1.m3u8")}, {"B", streams.at("/bad/2.m3u8")},  {"D", streams.at("/slow/6.m3u8")},
            {"E", refused},                    {"B", streams.at("/bad/2.m3u8")},  {"F", streams.at("/gone/9.flv")},
            {"G", streams.at("/ts/10")},       {"C", streams.at("/flv/3.flv")},   {"E", refused},
        };
        // Gives the page its count of results, "About 12 results" here, before the twelve entries'
        // markup.
        page = "About " + std::to_string(results.size()) + " results";
        for (const auto& [name, address] : results) page += result_markup(name, address);
        // The handler reads page through this at each request, so page must be complete before the
        // site starts.
        site.server().Get("/iptvsearch/", [this](const auto&, auto& res) { res.set_content(page, "text/html"); });
        site.start();
        install_event_pump(&pump);
    }
    // Restores the engine's default limits and a lookahead of 64, so a test that changed them
    // leaves no trace in the next.
    void TearDown() override {
        install_event_pump(nullptr);
        TransferEngine::instance().set_limits({});
        ProbeAhead::set_lookahead(64);
    }

    // The playlist and the list a probed run writes, and the requests per stream path.
    struct Outcome {
        std::string playlist;
        std::string list;
        std::map<std::string, int> hits;
    };
    // Each run gets a fresh folder named after the process; the file tag follows view.check as it
    // stands after the run, since checking may be switched off midway.
    Outcome run(test::FakeView& view) {
        const fs::path dir = fs::temp_directory_path() / ("strevo_ahead_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        streams.forget_hits();
        run_search(view, site.base(), utf8_to_text(dir.string()));
        const fs::path out = dir / "整理好的直播源";
        const std::string tag = view.check ? "_已检测" : "_未检测";
        Outcome outcome{test::read_file(out / ("M3U直播源_CCTV" + tag + ".m3u")),
                        test::read_file(out / ("TXT直播源_CCTV" + tag + ".txt")), streams.hits()};
        fs::remove_all(dir);
        return outcome;
    }

    Streams streams;
    test::HttpFixture site{true};
    std::string page;
    EventLoopPump pump;
};

TEST_F(ProbesAhead, DecideAsOneAtATimeAndProbeEachAddressAsOften) {
    // One request at once, one per host and no lookahead make this run the one-entry-at-a-time
    // baseline.
    TransferEngine::instance().set_limits({.at_once = 1, .per_host = 1});
    ProbeAhead::set_lookahead(0);
    test::FakeView one_at_a_time_view;
    const Outcome one_at_a_time = run(one_at_a_time_view);

    TransferEngine::instance().set_limits({});
    ProbeAhead::set_lookahead(64);
    test::FakeView ahead_view;
    const Outcome ahead = run(ahead_view);

    EXPECT_EQ(ahead.playlist, one_at_a_time.playlist);
    EXPECT_EQ(ahead.list, one_at_a_time.list);
    EXPECT_EQ(ahead_view.statuses, one_at_a_time_view.statuses);
    // Counts from twelve entries: the kept /live/1 and /flv/3 are asked once each despite repeats,
    // while /bad/2 fails and is asked all three times it appears.
    const std::map<std::string, int> expected_hits = {
        {"/live/1.m3u8", 1}, {"/bad/2.m3u8", 3}, {"/flv/3.flv", 1},
        {"/slow/6.m3u8", 1}, {"/gone/9.flv", 1}, {"/ts/10", 1},
    };
    EXPECT_EQ(one_at_a_time.hits, expected_hits);
    EXPECT_EQ(ahead.hits, expected_hits);
    // Four kept of twelve: B, E and F fail, and the repeats of A and C add no line.
    EXPECT_EQ(ahead.list, "C," + streams.at("/flv/3.flv") + "\r\nA," + streams.at("/live/1.m3u8") + "\r\nD," +
                              streams.at("/slow/6.m3u8") + "\r\nG," + streams.at("/ts/10") + "\r\n");
}

// Checking turned off at the third entry: the entries after it are taken without a verdict,
// those that would fail included, whatever their early probes found.
TEST_F(ProbesAhead, CheckingTurnedOffCountsFromTheNextEntry) {
    test::FakeView view;
    view.order = SortRule::by_station;
    view.on_status = [&](const std::string& status) {
        // Statuses arrive in code page 936, so the prefix is converted before matching; checking
        // stops once the walk reaches the third entry.
        if (status.starts_with(gbk("正在检测有效性并提取第 3 个"))) view.check = false;
    };
    const Outcome outcome = run(view);
    EXPECT_NE(outcome.list.find("/live/1.m3u8"), std::string::npos);
    EXPECT_EQ(outcome.list.find("/bad/2.m3u8\r\nB,"), std::string::npos);  // entry 2 failed its probe
    EXPECT_NE(outcome.list.find("B," + streams.at("/bad/2.m3u8")), std::string::npos);  // entry 5, unprobed
    EXPECT_NE(outcome.list.find("F," + streams.at("/gone/9.flv")), std::string::npos);
}

}  // namespace
}  // namespace strevo
