// The media step follows an address's playlists to its media as a player does.
#include "search/media_step.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "search/stream_check.h"
#include "seams/event_loop.h"
#include "support/test_servers.h"

namespace strevo {
namespace {

// A CDN whose front answers 302 and sends the request on: to a deeper path of its own, or to
// an edge on another port. Each playlist's references are relative, so they are found only
// against the address that answered.
class RedirectingCdn : public testing::Test {
  protected:
    void SetUp() override {
        const auto playlist = [](const std::string& body) {
            return [body](const httplib::Request&, httplib::Response& res) { res.set_content(body, "application/vnd.apple.mpegurl"); };
        };
        const auto segment = [this](const httplib::Request& req, httplib::Response& res) {
            note(req.path);
            res.set_content(std::string(188 * 40, 'G'), "video/mp2t");
        };
        auto& e = edge.server();
        e.Get("/edge/live/index.m3u8", playlist("#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\nseg_1.ts\n"));
        e.Get("/edge/master.m3u8", playlist("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=8000\nlive/index.m3u8\n"));
        e.Get("/edge/live/seg_1.ts", segment);
        edge.start();

        auto& f = front.server();
        f.Get("/h/index.m3u8", [](const auto&, auto& res) { res.set_redirect("/deep/cdn/index.m3u8"); });
        f.Get("/deep/cdn/index.m3u8", playlist("#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\nseg_1.ts\n"));
        f.Get("/deep/cdn/seg_1.ts", segment);
        f.Get("/h/master.m3u8", [this](const auto&, auto& res) { res.set_redirect(edge.base() + "/edge/master.m3u8"); });
        f.Get("/h/to-edge.m3u8", [this](const auto&, auto& res) { res.set_redirect(edge.base() + "/edge/live/index.m3u8"); });
        f.set_error_handler([this](const auto& req, auto&) { note(req.path); });
        front.start();
    }

    void note(const std::string& path) {
        std::lock_guard lock(mutex);
        ++asked[path];
    }

    MediaOutcome step(const std::string& address) {
        TransferEngine engine;
        MediaStep media(engine, address, ProbeLimits{});
        std::optional<MediaOutcome> outcome;
        media.start([&](const MediaOutcome& o) { outcome = o; });
        wait_until([&] { return outcome.has_value(); });
        return outcome.value_or(MediaOutcome{.failure = ProbeFailure::other});
    }

    test::HttpFixture edge;
    test::HttpFixture front;
    std::mutex mutex;
    std::map<std::string, int> asked;  // segments served, and paths that found nothing
};

TEST_F(RedirectingCdn, SegmentsResolveAgainstTheAddressThatAnswered) {
    const struct {
        const char* address;
        const char* segment;
    } cases[] = {
        {"/h/index.m3u8", "/deep/cdn/seg_1.ts"},   // a deeper path on the same host
        {"/h/to-edge.m3u8", "/edge/live/seg_1.ts"},  // another host
        {"/h/master.m3u8", "/edge/live/seg_1.ts"},   // a master on another host, then its variant
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        asked.clear();
        const MediaOutcome outcome = step(front.base() + c.address);
        EXPECT_EQ(outcome.status, 200);
        EXPECT_NE(outcome.failure, ProbeFailure::http_status);
        std::lock_guard lock(mutex);
        EXPECT_EQ(asked, (std::map<std::string, int>{{c.segment, 1}}));
    }
}

// Answers whose first reading misleads: each is named for what it is, and the check's time
// counts the media step it waited through.
TEST(MediaStepVerdict, ATrickleIsTooSlowAndACutAnswerIsIncomplete) {
    test::HttpFixture trickle;
    trickle.server().Get("/trickle", [](const auto&, auto& res) {
        res.set_chunked_content_provider("video/mp2t", [](size_t, httplib::DataSink& sink) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            return sink.write("G", 1);
        });
    });
    trickle.start();
    // Ten gigabytes announced, the connection closed after 94 KB.
    test::RawServer cut([](const std::string&) {
        return std::optional<std::string>("HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\nContent-Length: 10000000000\r\n\r\n" +
                                          std::string(94 * 1024, 'G'));
    });
    // Half a second holds two of the trickle's bytes, far too few to tell what they are.
    const ProbeLimits limits{.media_time = std::chrono::milliseconds(500)};
    const struct {
        std::string address;
        ProbeFailure failure;
    } cases[] = {
        {trickle.base() + "/trickle", ProbeFailure::below_bitrate},
        {cut.url("/cut"), ProbeFailure::cut_short},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        TransferEngine engine;
        StreamCheck check(engine, read_found_source(c.address), limits, true);
        std::optional<ProbeVerdict> verdict;
        check.start([&](const ProbeVerdict& v) { verdict = v; });
        wait_until([&] { return verdict.has_value(); });
        ASSERT_TRUE(verdict.has_value());
        EXPECT_FALSE(verdict->alive);
        EXPECT_EQ(verdict->failure, c.failure);
        if (c.failure == ProbeFailure::below_bitrate) {
            EXPECT_GE(verdict->took, limits.media_time);  // the media step's wait is in the time
        }
    }
}

}  // namespace
}  // namespace strevo
