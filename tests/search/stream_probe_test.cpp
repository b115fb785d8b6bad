/*
 * Checks what a probe decides for each kind of address, and what the media step makes of segments,
 * against a local HTTP site whose routes each fixture sets up in SetUp. probe_stream starts one
 * probe and runs the event loop until its callback has stored a verdict. stream_is_valid reduces
 * that verdict to alive, on an engine of its own. The MediaCheck tests go through StreamCheck
 * instead, so a playlist is followed to its segment and the segment's answer decides the verdict.
 */
#include "search/stream_probe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "media_fixtures.h"
#include "search/stream_check.h"
#include "seams/event_loop.h"
#include "support/files.h"
#include "support/test_servers.h"

namespace strevo {
namespace {

// One probe, waited for on the event loop.
ProbeVerdict probe_stream(TransferEngine& engine, std::string_view address, const ProbeLimits& limits = {}) {
    std::optional<ProbeVerdict> verdict;
    // Declared after verdict, so the probe is destroyed first and its callback can no longer write
    // into a verdict that has gone out of scope.
    StreamProbe probe(engine, std::string(address), limits);
    probe.start([&](const ProbeVerdict& v) { verdict = v; });
    wait_until([&] { return verdict.has_value(); });
    return verdict.value_or(ProbeVerdict{.failure = ProbeFailure::other});  // none: the loop ended first
}

bool stream_is_valid(std::string_view address) {
    // Each case gets a fresh engine, so nothing from an earlier case's transfers is shared with
    // the next.
    TransferEngine engine;
    return probe_stream(engine, address).alive;
}

class StreamProbe : public testing::Test {
protected:
    void SetUp() override {
        auto& s = site.server();
        s.Get("/good.m3u8", [](const auto&, auto& res) { res.set_content("#EXTM3U\n#EXTINF:-1,\nx.ts\n", "audio/mpegurl"); });
        s.Get("/html.m3u8", [](const auto&, auto& res) { res.set_content("<html>not found</html>", "text/html"); });
        // A page that names the tag, but not on its first line: no player opens it.
        s.Get("/page.m3u8", [](const auto&, auto& res) {
            res.set_content("<html><pre>\n#EXTM3U\n#EXTINF:-1,\nx.ts\n</pre></html>", "text/html");
        });
        // A UTF-8 byte-order mark and a CRLF blank line come before the tag; the cases expect this
        // to count as a playlist.
        s.Get("/bom.m3u8", [](const auto&, auto& res) { res.set_content("\xEF\xBB\xBF\r\n#EXTM3U\r\n", "audio/mpegurl"); });
        s.Get("/late.m3u8", [](const auto&, auto& res) {
            // Sleeps 500 ms, longer than the 200 ms playlist phase the time-out test gives it.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            res.set_content("#EXTM3U\n", "audio/mpegurl");
        });
        s.Get("/both.m3u.flv", [](const auto&, auto& res) { res.set_content("#EXTM3U\n", "text/plain"); });
        s.Get("/UPPER.M3U8", [](const auto&, auto& res) { res.status = 404; });
        s.Get("/live.flv", [](const auto&, auto& res) { res.set_content("FLV", "video/x-flv"); });
        s.Get("/missing.flv", [](const auto&, auto& res) { res.status = 404; });
        // Same body as live.flv; only the pre-routing handler below tells them apart, and the case
        // table expects this one to fail.
        s.Get("/nohead.flv", [](const auto&, auto& res) { res.set_content("FLV", "video/x-flv"); });
        s.Get("/gone", [](const auto&, auto& res) { res.status = 404; });
        s.Get("/endless", [](const auto&, auto& res) {
            // Up to 2000 chunks of 4096 bytes with 5 ms pauses, about 8 MB over at least 10 s;
            // is_writable ends the loop early once the client has gone.
            res.set_chunked_content_provider("video/mp2t", [](size_t, httplib::DataSink& sink) {
                const std::string chunk(4096, 'G');
                for (int i = 0; i < 2000 && sink.is_writable(); ++i) {
                    sink.write(chunk.data(), chunk.size());
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                sink.done();
                return true;
            });
        });
        // This address serves a GET but refuses HEAD.
        s.set_pre_routing_handler([](const auto& req, auto& res) {
            // Pre-routing runs before the Get routes, so HEAD gets 405 here while GET still
            // reaches the route above.
            if (req.method == "HEAD" && req.path == "/nohead.flv") {
                res.status = 405;
                return httplib::Server::HandlerResponse::Handled;
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
        site.start();
    }

    std::string at(const std::string& path) const { return site.base() + path; }

    test::HttpFixture site;
};

TEST_F(StreamProbe, DecidesByTheKindOfAddress) {
    // refused_port's server is destroyed when that call returns, so nothing listens on this port
    // afterward.
    const int closed_port = test::refused_port();
    const std::string refused = "http://127.0.0.1:" + std::to_string(closed_port) + "/live";
    const std::pair<std::string, bool> cases[] = {
        {at("/good.m3u8"), true},
        {at("/html.m3u8"), false},
        {at("/page.m3u8"), false},       // a playlist starts with its tag
        {at("/bom.m3u8"), true},         // after a byte-order mark and a blank line
        {at("/both.m3u.flv"), true},     // the playlist rule comes first
        {at("/UPPER.M3U8"), true},       // upper case is no playlist: opened, and a 404 opens
        {at("/live.flv"), true},
        {at("/missing.flv"), false},
        {at("/nohead.flv"), false},
        {at("/gone"), true},
        {refused, false},
        {"rtsp://127.0.0.1:554/live", false},
    };
    for (const auto& [address, valid] : cases) EXPECT_EQ(stream_is_valid(address), valid) << address;
}

// A playlist gets its phase time-out for each step, and a stream that never ends is opened,
// not read: its answer's headers decide.
TEST_F(StreamProbe, ALatePlaylistFailsAtItsPhaseTimeOutAndAnEndlessStreamIsNotRead) {
    TransferEngine engine;
    // The 200 ms phase ends before the route's 500 ms sleep does, so the verdict is timed_out
    // rather than a read playlist.
    const ProbeVerdict late = probe_stream(engine, at("/late.m3u8"), {.playlist_phase = std::chrono::milliseconds(200)});
    EXPECT_FALSE(late.alive);
    EXPECT_EQ(late.failure, ProbeFailure::timed_out);
    // Same engine as the late probe, run after it has timed out; this case has to succeed quickly,
    // which it can only do if the probe goes by the headers and never reads the stream to its end.
    EXPECT_TRUE(probe_stream(engine, at("/endless")).alive);
}

// The media step on segments whose bytes only a player with their key can read.
class MediaCheck : public testing::Test {
protected:
    void SetUp() override {
        auto& s = site.server();
        // key_line goes between the target duration and the segment; an empty one gives a playlist
        // without a key.
        const auto playlist = [](std::string key_line) {
            return [key_line](const auto&, auto& res) {
                res.set_content("#EXTM3U\n#EXT-X-TARGETDURATION:2\n" + key_line + "#EXTINF:2,\ns.ts\n",
                                "application/vnd.apple.mpegurl");
            };
        };
        s.Get("/encrypted/index.m3u8", playlist("#EXT-X-KEY:METHOD=AES-128,URI=\"k.key\"\n"));
        s.Get("/clear/index.m3u8", playlist(""));
        // METHOD=NONE after the AES-128 key means, by the HLS rules, that the segment that follows
        // is not encrypted, so its noise has to be read as plain media.
        s.Get("/key-ended/index.m3u8", playlist("#EXT-X-KEY:METHOD=AES-128,URI=\"k.key\"\n#EXT-X-KEY:METHOD=NONE\n"));
        // All three playlists get the same noise; only the one whose key is still in force is
        // expected to pass.
        s.Get(R"(/(encrypted|clear|key-ended)/s\.ts)", [](const auto&, auto& res) { res.set_content(noise(), "video/mp2t"); });
        // What a server sends where the segment should be: its error page, or bytes cut off
        // within a cipher block.
        s.Get(R"(/(error-page|cut)/index\.m3u8)", playlist("#EXT-X-KEY:METHOD=AES-128,URI=\"k.key\"\n"));
        s.Get("/error-page/s.ts", [](const auto&, auto& res) {
            // The tags take 12 + 14 = 26 bytes, so the error page is exactly 4096 bytes long.
            res.set_content("<html><body>" + std::string(4096 - 26, 'x') + "</body></html>", "text/html");
        });
        // 1000 bytes is 62 AES blocks of 16 bytes plus 8, so the answer ends partway through a
        // block.
        s.Get("/cut/s.ts", [](const auto&, auto& res) { res.set_content(noise().substr(0, 1000), "video/mp2t"); });
        const auto fmp4_playlist = [](std::string init) {
            return [init](const auto&, auto& res) {
                res.set_content("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXT-X-MAP:URI=\"" + init + "\"\n#EXTINF:1,\ns.m4s\n",
                                "application/vnd.apple.mpegurl");
            };
        };
        s.Get("/fmp4/index.m3u8", fmp4_playlist("init.mp4"));
        // No route serves gone.mp4, so fetching the init section answers 404, and the test expects
        // http_status with that 404.
        s.Get("/lost-init/index.m3u8", fmp4_playlist("gone.mp4"));
        s.Get("/fmp4/init.mp4", [](const auto&, auto& res) {
            res.set_content(std::string(test::media_fixture("fmp4_h264_1280x720_init.mp4")), "video/mp4");
        });
        s.Get(R"(/(fmp4|lost-init)/s\.m4s)", [](const auto&, auto& res) {
            res.set_content(std::string(test::media_fixture("fmp4_h264_1280x720_segment.m4s")), "video/iso.segment");
        });
        site.start();
    }

    // What an AES-128 segment looks like to anyone without its key.
    static std::string noise() {
        // 16 KiB, the byte count the encrypted case expects.
        std::string bytes(16 * 1024, '\0');
        std::uint32_t state = 12345;
        for (char& b : bytes) {
            // A fixed seed makes the same pseudo-random bytes on every run; each byte is the top 8
            // bits of the state.
            state = state * 1103515245 + 12345;
            b = static_cast<char>(state >> 24);
        }
        bytes[0] = 0x5A;
        return bytes;
    }

    ProbeVerdict measured(const std::string& path) {
        TransferEngine engine;
        // Each measurement reads the address afresh, with default limits and its own engine.
        StreamCheck check(engine, read_found_source(site.base() + path), ProbeLimits{}, true);
        std::optional<ProbeVerdict> verdict;
        check.start([&](const ProbeVerdict& v) { verdict = v; });
        wait_until([&] { return verdict.has_value(); });
        return *verdict;
    }

    test::HttpFixture site;
};

TEST_F(MediaCheck, EncryptedSegmentsAreJudgedByTheirAnswerLengthAndSpeedAlone) {
    const ProbeVerdict encrypted = measured("/encrypted/index.m3u8");
    EXPECT_TRUE(encrypted.alive);
    ASSERT_TRUE(encrypted.media);
    // Bytes that cannot be decrypted say nothing about their format, so the kind stays undecided
    // and the probe is judged by length and speed alone.
    EXPECT_EQ(encrypted.media->kind, MediaKind::undecided);
    EXPECT_EQ(encrypted.media->bytes, 16u * 1024);
    for (const char* path : {"/clear/index.m3u8", "/key-ended/index.m3u8", "/error-page/index.m3u8", "/cut/index.m3u8"}) {
        const ProbeVerdict clear = measured(path);
        EXPECT_FALSE(clear.alive) << path;
        EXPECT_EQ(clear.failure, ProbeFailure::not_media) << path;
    }
}

// The tracks and the picture's parameter sets of an fMP4 segment are in its init section.
TEST_F(MediaCheck, AnFmp4SegmentIsReadAfterItsInitSection) {
    const ProbeVerdict read = measured("/fmp4/index.m3u8");
    ASSERT_TRUE(read.media);
    EXPECT_EQ(read.media->kind, MediaKind::fmp4);
    EXPECT_EQ(read.media->picture, (PictureSize{1280, 720}));
    // The count covers the segment's bytes only, not the init section's.
    EXPECT_EQ(read.media->bytes, test::media_fixture("fmp4_h264_1280x720_segment.m4s").size());
    const ProbeVerdict lost = measured("/lost-init/index.m3u8");
    EXPECT_FALSE(lost.alive);
    EXPECT_EQ(lost.failure, ProbeFailure::http_status);
    EXPECT_EQ(lost.status, 404);
}

}  // namespace
}  // namespace strevo
