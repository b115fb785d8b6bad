// Probes that run ahead of the walk decide exactly what probing one entry at a time does.
#include "run/probe_ahead.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>

#include "run/run_fixture.h"
#include "run/run_search.h"
#include "support/fake_view.h"
#include "support/files.h"
#include "support/manual_clock.h"
#include "support/search_site.h"
#include "support/test_servers.h"
#include "support/timer_pump.h"

namespace strevo {
namespace {

// What a probed run wrote, and the requests per stream path.
struct Outcome {
    std::string playlist;
    std::string list;
    std::vector<std::string> statuses;
    std::map<std::string, int> hits;
};

class ProbesAhead : public test::RunFixture {
  protected:
    Outcome run(test::FakeView& view, const std::vector<test::SiteResult>& results, RunOptions run_options) {
        test::SearchSite site(results);
        run_options.search_base = site.base();
        streams.forget_hits();
        run_search(view, run_options);
        const std::string tag = view.check ? "_已检测" : "_未检测";
        Outcome outcome{read("M3U直播源_CCTV" + tag + ".m3u"), read("TXT直播源_CCTV" + tag + ".txt"), view.statuses,
                        streams.hits()};
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        return outcome;
    }
    Outcome one_at_a_time(const std::vector<test::SiteResult>& results) {
        RunOptions one = options("");
        one.limits = {.at_once = 1, .per_host_start = 1};
        test::FakeView view;
        return run(view, results, one);
    }
    Outcome ahead(const std::vector<test::SiteResult>& results) {
        test::FakeView view;
        return run(view, results, options(""));
    }

    test::StreamServer streams;
};

TEST_F(ProbesAhead, DecideAsOneAtATimeAndProbeEachAddressAsOften) {
    const std::string refused = "http://127.0.0.1:" + std::to_string(test::refused_port()) + "/x";
    // Repeats of a kept address (A, C) and of addresses that fail (B, E), among the rest.
    const std::vector<test::SiteResult> results = {
        {"A", streams.at("/live/1.m3u8")}, {"B", streams.at("/bad/2.m3u8")}, {"C", streams.at("/flv/3.flv")},
        {"A", streams.at("/live/1.m3u8")}, {"B", streams.at("/bad/2.m3u8")}, {"D", streams.at("/slow/6.m3u8")},
        {"E", refused},                    {"B", streams.at("/bad/2.m3u8")}, {"F", streams.at("/gone/9.flv")},
        {"G", streams.at("/ts/10")},       {"C", streams.at("/flv/3.flv")},  {"E", refused},
    };
    const Outcome single = one_at_a_time(results);
    const Outcome many = ahead(results);

    EXPECT_EQ(many.playlist, single.playlist);
    EXPECT_EQ(many.list, single.list);
    EXPECT_EQ(many.statuses, single.statuses);
    const std::map<std::string, int> expected_hits = {
        {"/live/1.m3u8", 1}, {"/bad/2.m3u8", 3}, {"/flv/3.flv", 1},
        {"/slow/6.m3u8", 1}, {"/gone/9.flv", 1}, {"/ts/10", 1},
    };
    EXPECT_EQ(single.hits, expected_hits);
    EXPECT_EQ(many.hits, expected_hits);
    EXPECT_EQ(many.list, "C," + streams.at("/flv/3.flv") + "\r\nA," + streams.at("/live/1.m3u8") + "\r\nD," +
                             streams.at("/slow/6.m3u8") + "\r\nG," + streams.at("/ts/10") + "\r\n");
}

// Twelve live channels on a relay that serves three clients at once: probed many at once,
// the surplus meets a busy answer, is taken again alone, and every channel is kept, as
// probing one at a time keeps them. No channel is asked more than twice, and a second
// request follows only a busy answer.
TEST_F(ProbesAhead, ACappedRelayKeepsEveryLiveChannel) {
    std::vector<test::SiteResult> results;
    for (int i = 1; i <= 12; ++i) results.push_back({"R" + std::to_string(i), streams.at("/relay/" + std::to_string(i) + ".m3u8")});
    const Outcome single = one_at_a_time(results);
    EXPECT_EQ(streams.relay_refusals(), 0);
    const Outcome many = ahead(results);

    EXPECT_EQ(many.list, single.list);
    EXPECT_EQ(std::count(many.list.begin(), many.list.end(), '\n'), 12);
    int requests = 0;
    for (const auto& [path, hits] : many.hits) {
        EXPECT_LE(hits, 2) << path;
        requests += hits;
    }
    EXPECT_EQ(requests, 12 + streams.relay_refusals());
}

// Checking turned off at the third entry: the entries after it are taken without a verdict,
// those that would fail included, whatever their early probes found.
TEST_F(ProbesAhead, CheckingTurnedOffCountsFromTheNextEntry) {
    const std::vector<test::SiteResult> results = {
        {"A", streams.at("/live/1.m3u8")}, {"B", streams.at("/bad/2.m3u8")}, {"C", streams.at("/flv/3.flv")},
        {"A", streams.at("/live/1.m3u8")}, {"B", streams.at("/bad/2.m3u8")}, {"F", streams.at("/gone/9.flv")},
    };
    test::FakeView view;
    view.order = SortRule::by_station;
    view.on_status = [&](const std::string& status) {
        if (status.starts_with(gbk("正在检测有效性并提取第 3 个"))) view.check = false;
    };
    const Outcome outcome = run(view, results, options(""));
    EXPECT_NE(outcome.list.find("/live/1.m3u8"), std::string::npos);
    EXPECT_NE(outcome.list.find("B," + streams.at("/bad/2.m3u8")), std::string::npos);  // entry 5, unprobed
    EXPECT_NE(outcome.list.find("F," + streams.at("/gone/9.flv")), std::string::npos);
}

// A playlist server that answers as many requests as it is allowed to and holds the rest
// until then, so that a probe ends when the test says.
class HeldPlaylists {
  public:
    HeldPlaylists() : server_([this](const std::string&) { return answer(); }) {}
    ~HeldPlaylists() {
        std::lock_guard lock(mutex_);
        closing_ = true;
        changed_.notify_all();
    }
    std::string url(const std::string& path) const { return server_.url(path); }
    void allow_one() {
        std::lock_guard lock(mutex_);
        ++allowed_;
        changed_.notify_all();
    }

  private:
    std::optional<std::string> answer() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return allowed_ > 0 || closing_; });
        if (allowed_ == 0) return std::nullopt;
        --allowed_;
        return test::http_response(200, "#EXTM3U\n");
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    int allowed_ = 0;
    bool closing_ = false;
    test::RawServer server_;  // last: it stops, its held answers let go, before the rest goes
};

// The time left is read on the engine's clock: a probe under way is expected to end about
// when the ended ones did (twice their mean), one that has taken longer at its time-out;
// those still to start take the mean each, at the engine's pace.
TEST(ProbesAheadTimeLeft, FollowsTheEnginesClock) {
    HeldPlaylists streams;
    test::ManualClock clock;
    TransferEngine engine({.at_once = 1}, clock);
    const std::vector<FoundSource> sources = {read_found_source(streams.url("/1.m3u8")),
                                              read_found_source(streams.url("/2.m3u8")),
                                              read_found_source(streams.url("/3.m3u8"))};
    const KeptSources kept;
    const ProbeLimits limits{.playlist_phase = std::chrono::seconds(30)};  // the longest wait: a minute
    ProbeAhead probes(engine, sources, kept, limits, false);
    EXPECT_EQ(probes.time_left(), std::nullopt);  // nothing has ended yet

    // The first probe takes three seconds; the second starts as it ends, the third waits
    // for room.
    test::TimerPump pump;
    pump.after(std::chrono::milliseconds(0), [&] {
        clock.advance(std::chrono::seconds(3));
        streams.allow_one();
    });
    EXPECT_TRUE(probes.verdict(1, FamilyRule::all).alive);
    const struct {
        std::chrono::seconds later;
        std::chrono::seconds left;
    } steps[] = {
        {std::chrono::seconds(0), std::chrono::seconds(6)},   // the second: six seconds to go
        {std::chrono::seconds(4), std::chrono::seconds(3)},   // two to go; the third's three behind it
        {std::chrono::seconds(3), std::chrono::seconds(53)},  // past six: it ends at the minute
    };
    for (const auto& step : steps) {
        clock.advance(step.later);
        EXPECT_EQ(probes.time_left(), step.left) << step.later.count();
    }
}

// Forty addresses on twenty ports that take the connection and never answer: each gives its
// place up once it has waited a second, and the place goes to the next at once, so every one
// is asked before the first of them runs out of time, and the run waits for them about once,
// not in rounds of the limit in all.
TEST_F(ProbesAhead, SilentAddressesAreAllAskedBeforeTheFirstRunsOutOfTime) {
    std::vector<std::unique_ptr<test::RawServer>> silent;
    for (int port = 0; port < 20; ++port)
        silent.push_back(std::make_unique<test::RawServer>([](const std::string&) { return std::nullopt; }));
    std::vector<test::SiteResult> results;
    for (int i = 0; i < 40; ++i)
        results.push_back({"S" + std::to_string(i), silent[static_cast<size_t>(i % 20)]->url("/s/" + std::to_string(i))});
    const auto asked = [&] {
        size_t requests = 0;
        for (const auto& server : silent) requests += server->requests().size();
        return requests;
    };
    RunOptions run_options = options("");
    run_options.probes.connect = std::chrono::milliseconds(1'500);
    run_options.probes.whole = std::chrono::milliseconds(1'500);
    ASSERT_GT(run_options.limits.open_at_most, 40);
    ASSERT_LT(run_options.limits.at_once, 40);
    std::optional<size_t> asked_at_first_verdict;
    test::FakeView view;
    view.on_status = [&](const std::string& status) {
        if (status.starts_with(gbk("正在检测有效性并提取第 2 个"))) asked_at_first_verdict = asked();
    };
    const Outcome outcome = run(view, results, run_options);
    ASSERT_TRUE(asked_at_first_verdict.has_value());
    EXPECT_EQ(*asked_at_first_verdict, 40u);
    EXPECT_EQ(asked(), 40u);  // none asked twice
    EXPECT_EQ(outcome.list, "");
}

}  // namespace
}  // namespace strevo
