// The media step's verdict on real encodes served at controlled paces from loopback servers:
// the media's own clock decides, after the first second of the read; a read that stops
// receiving counts its silence; a master's best variant that falls behind gives way to the
// next lower one the link carries. The media are the demo site's (six seconds of a test
// picture with a tone, the 720p picture at a constant rate, so its bytes run with its time).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "media.h"
#include "media/media_reader.h"
#include "search/stream_check.h"
#include "seams/event_loop.h"
#include "support/test_servers.h"

namespace strevo {
namespace {

using namespace std::chrono_literals;
using demo::Programme;

constexpr double programme_seconds = 6.0;

std::string whole_ts(Programme programme) {
    std::string bytes;
    for (int segment = 0; segment < demo::media_segments; ++segment) bytes += demo::ts_segment(programme, segment);
    return bytes;
}

std::string whole_flv() {
    std::string bytes;
    for (int piece = 0; piece < demo::media_segments; ++piece) bytes += demo::flv_piece(piece);
    return bytes;
}

// The AAC sound of a TS programme as an ADTS stream: the payloads of its audio PES (PID
// 0x101, where the encoder puts the sound) without their PES headers.
std::string adts_of(std::string_view ts) {
    std::string adts;
    for (std::size_t at = 0; at + 188 <= ts.size(); at += 188) {
        const auto packet = ts.substr(at, 188);
        const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(packet[i]); };
        if (((byte(1) & 0x1F) << 8 | byte(2)) != 0x101 || (byte(3) & 0x10) == 0) continue;
        std::size_t payload = (byte(3) & 0x20) != 0 ? 5 + byte(4) : 4;
        if ((byte(1) & 0x40) != 0) payload += 9 + byte(payload + 8);
        if (payload < 188) adts.append(packet.substr(payload));
    }
    return adts;
}

// Six seconds of MP3 (MPEG-1 layer III, 128 kbit/s, 44.1 kHz): 230 frames of 1152 samples,
// 417 bytes each, their sound silent.
std::string mp3_programme() {
    std::string frame("\xFF\xFB\x90\x00", 4);
    frame.resize(417, '\0');
    std::string mp3;
    for (int i = 0; i < 230; ++i) mp3 += frame;
    return mp3;
}

// How an answer is sent: `burst` bytes at once, then the rest at `bytes_per_second`; with
// `hold_open`, nothing more after the burst, the connection kept open.
struct Pace {
    std::size_t burst = 0;
    double bytes_per_second = 0;  // 0: all at once
    bool hold_open = false;
};

void serve_paced(httplib::Server& server, const std::string& path, std::string bytes, const char* type, Pace pace) {
    server.Get(path, [bytes = std::move(bytes), type, pace](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider(type, [&bytes, pace](std::size_t, httplib::DataSink& sink) {
            const auto start = std::chrono::steady_clock::now();
            const auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
            std::size_t sent = 0;
            const auto send_up_to = [&](std::size_t due) {
                due = std::min(due, bytes.size());
                if (due > sent && !sink.write(bytes.data() + sent, due - sent)) return false;
                sent = std::max(sent, due);
                return true;
            };
            bool open = send_up_to(pace.bytes_per_second > 0 || pace.hold_open ? pace.burst : bytes.size());
            // The reader stops after its read's time; past 5 s nobody is reading.
            while (open && elapsed() < 5.0) {
                if (!pace.hold_open && sent == bytes.size()) break;
                std::this_thread::sleep_for(20ms);
                if (!pace.hold_open) open = send_up_to(pace.burst + static_cast<std::size_t>(pace.bytes_per_second * elapsed()));
                else open = sink.is_writable();
            }
            if (open) sink.done();
            return open;
        });
    });
}

// A rate in bytes a second at `times` the pace the bytes play at over the programme.
double at_pace(const std::string& bytes, double times) { return static_cast<double>(bytes.size()) / programme_seconds * times; }

// Checks with the media step, run side by side on one engine, each on its own server. Their
// reads last 1.5 s instead of 3: half a second past the buffer's tells these paces apart.
class PacedChecks {
  public:
    httplib::Server& add_site() {
        sites_.push_back(std::make_unique<test::HttpFixture>());
        return sites_.back()->server();
    }
    std::vector<ProbeVerdict> run(const std::vector<std::string>& paths) {
        for (auto& site : sites_) site->start();
        TransferEngine engine;
        std::vector<std::unique_ptr<StreamCheck>> checks;
        std::vector<std::optional<ProbeVerdict>> verdicts(paths.size());
        for (std::size_t i = 0; i < paths.size(); ++i) {
            checks.push_back(std::make_unique<StreamCheck>(engine, read_found_source(sites_[i]->base() + paths[i]), limits_, true));
            checks.back()->start([&verdicts, i](const ProbeVerdict& verdict) { verdicts[i] = verdict; });
        }
        wait_until([&] { return std::ranges::all_of(verdicts, [](const auto& v) { return v.has_value(); }); });
        std::vector<ProbeVerdict> all;
        for (const auto& verdict : verdicts) all.push_back(*verdict);
        return all;
    }

  private:
    std::vector<std::unique_ptr<test::HttpFixture>> sites_;
    const ProbeLimits limits_{.media_time = 1'500ms};
};

TEST(MediaPace, TheMediasOwnClockReadByEachContainerSpansTheProgramme) {
    const std::string ts = whole_ts(Programme::p720);
    const std::string flv = whole_flv();
    const std::string adts = adts_of(whole_ts(Programme::p180));
    const std::string mp3 = mp3_programme();
    const struct {
        const char* what;
        const std::string& bytes;
    } cases[] = {{"TS", ts}, {"FLV", flv}, {"ADTS", adts}, {"MP3", mp3}};
    for (const auto& c : cases) {
        for (const std::size_t chunk : {std::size_t{1000}, c.bytes.size()}) {
            MediaReader reader;
            EXPECT_FALSE(reader.media_time());
            for (std::size_t at = 0; at < c.bytes.size(); at += chunk) reader.feed(std::string_view(c.bytes).substr(at, chunk));
            ASSERT_TRUE(reader.media_time()) << c.what;
            // From the first time stamp to the last: a frame or so short of six seconds.
            EXPECT_NEAR(std::chrono::duration<double>(*reader.media_time()).count(), programme_seconds, 0.1) << c.what;
        }
    }
    // A later repetition carries on the time of the one before: twelve seconds, not six.
    MediaReader twice;
    twice.feed(ts);
    for (int segment = 3; segment < 6; ++segment) twice.feed(demo::ts_segment(Programme::p720, segment));
    EXPECT_NEAR(std::chrono::duration<double>(*twice.media_time()).count(), 2 * programme_seconds, 0.1);
}

// Each case takes at most its read's time; they run at once.
TEST(MediaPace, MediaPlayIfTheyArriveAsFastAsTheyPlayAfterTheFirstSecond) {
    const std::string ts = whole_ts(Programme::p720);
    const std::string flv = whole_flv();
    const std::string adts = adts_of(whole_ts(Programme::p180));
    const std::string mp3 = mp3_programme();
    const std::size_t flv_two_seconds = demo::flv_piece(0).size();
    const struct {
        const char* what;
        const std::string& bytes;
        const char* type;
        Pace pace;
        bool plays;
    } cases[] = {
        {"TS at half its pace", ts, "video/mp2t", {.bytes_per_second = at_pace(ts, 0.5)}, false},
        {"TS at 1.1 times its pace", ts, "video/mp2t", {.bytes_per_second = at_pace(ts, 1.1)}, true},
        // Far below the 64 KB a second a stream without a stated rate used to be held to.
        {"ADTS at 1.5 times its pace", adts, "audio/aac", {.bytes_per_second = at_pace(adts, 1.5)}, true},
        // A player's buffer filled at once, then far too little: the burst does not hide it.
        {"FLV with two seconds at once, then 0.4 times its pace", flv, "video/x-flv",
         {.burst = flv_two_seconds, .bytes_per_second = at_pace(flv, 0.4)}, false},
        {"TS, 100 KB at once and then nothing", ts, "video/mp2t", {.burst = 100 * 1024, .hold_open = true}, false},
        {"FLV, 100 KB at once and then nothing", flv, "video/x-flv", {.burst = 100 * 1024, .hold_open = true}, false},
        {"MP3 at 1.5 times its pace", mp3, "audio/mpeg", {.bytes_per_second = at_pace(mp3, 1.5)}, true},
        {"MP3 at half its pace", mp3, "audio/mpeg", {.bytes_per_second = at_pace(mp3, 0.5)}, false},
    };
    PacedChecks checks;
    std::vector<std::string> paths;
    for (const auto& c : cases) {
        serve_paced(checks.add_site(), "/stream", c.bytes, c.type, c.pace);
        paths.push_back("/stream");
    }
    const std::vector<ProbeVerdict> verdicts = checks.run(paths);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const ProbeVerdict& verdict = verdicts[i];
        EXPECT_EQ(verdict.alive, cases[i].plays);
        EXPECT_EQ(verdict.failure, cases[i].plays ? ProbeFailure::none : ProbeFailure::below_bitrate);
        ASSERT_TRUE(verdict.media);
        ASSERT_TRUE(verdict.media->pace);
        EXPECT_EQ(*verdict.media->pace >= 1.0, cases[i].plays) << *verdict.media->pace;
    }
    EXPECT_NEAR(*verdicts[0].media->pace, 0.5, 0.15);
    EXPECT_NEAR(*verdicts[3].media->pace, 0.4, 0.15);
    EXPECT_LT(verdicts[2].media->bytes_per_second, 64 * 1024);
    EXPECT_EQ(verdicts[2].media->kind, MediaKind::adts);
    // The burst and then silence is not fast either: the silence counts up to the read's end,
    // which lies over a second past the burst.
    EXPECT_LT(verdicts[4].media->bytes_per_second, 100 * 1024);
    // MP3's frames keep its time as well: a pace, not the rate a stream without one is held to.
    EXPECT_EQ(verdicts[6].media->kind, MediaKind::mp3);
    EXPECT_LT(verdicts[6].media->bytes_per_second, 64 * 1024);
    EXPECT_NEAR(*verdicts[7].media->pace, 0.5, 0.15);
}

// A master's variants as a player meets them: the best falls behind, a lower one keeps up.
void serve_master(httplib::Server& server, const std::string& bandwidths, const double paces[3]) {
    server.Get("/master.m3u8", [bandwidths](const httplib::Request&, httplib::Response& res) {
        res.set_content(bandwidths, "application/vnd.apple.mpegurl");
    });
    int at = 0;
    for (const Programme programme : {Programme::p720, Programme::p360, Programme::p180}) {
        const std::string name(demo::facts(programme).name);
        server.Get("/" + name + "/index.m3u8", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\n0.ts\n", "application/vnd.apple.mpegurl");
        });
        const std::string segment = demo::ts_segment(programme, 0);
        const double pace = paces[at++];
        serve_paced(server, "/" + name + "/0.ts", segment, "video/mp2t",
                    {.bytes_per_second = pace > 0 ? static_cast<double>(segment.size()) / 2.0 * pace : 0});
    }
}

std::string master_text(const std::string& top_bandwidth) {
    return "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=" + top_bandwidth + ",RESOLUTION=1280x720\n720p/index.m3u8\n"
           "#EXT-X-STREAM-INF:BANDWIDTH=200000,RESOLUTION=640x360\n360p/index.m3u8\n"
           "#EXT-X-STREAM-INF:BANDWIDTH=150000,RESOLUTION=320x180\n180p/index.m3u8\n";
}

TEST(MediaPace, AMasterPlaysAtTheVariantAPlayerSettlesOn) {
    const double best_too_slow[3] = {0.3, 0, 0};
    const double all_too_slow[3] = {0.3, 0.3, 0.3};
    const double all_fast[3] = {0, 0, 0};
    const struct {
        const char* what;
        std::string master;
        const double* paces;
        bool plays;
        std::optional<PictureSize> picture;
    } cases[] = {
        // 0.3 times 1 Mbit/s is about 300 kbit/s: enough for the 200 kbit/s variant.
        {"the best variant too slow, the middle one in time", master_text("1000000"), best_too_slow, true,
         PictureSize{640, 360}},
        {"no variant in time", master_text("1000000"), all_too_slow, false, PictureSize{640, 360}},
        // A BANDWIDTH no stream has is not stated: the stream is judged by its own clock.
        {"a BANDWIDTH of 10^18", master_text("1000000000000000000"), all_fast, true, PictureSize{640, 360}},
    };
    PacedChecks checks;
    std::vector<std::string> paths;
    for (const auto& c : cases) {
        serve_master(checks.add_site(), c.master, c.paces);
        paths.push_back("/master.m3u8");
    }
    const std::vector<ProbeVerdict> verdicts = checks.run(paths);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(verdicts[i].alive, cases[i].plays);
        EXPECT_EQ(verdicts[i].failure, cases[i].plays ? ProbeFailure::none : ProbeFailure::below_bitrate);
        ASSERT_TRUE(verdicts[i].media);
        EXPECT_EQ(verdicts[i].media->picture, cases[i].picture);
    }
}

// A relay joined mid-stream sends its first parameter set late: the read goes on past its
// half megabyte for it, up to four times as far; a stream that sends it early is read no
// further than before.
TEST(MediaPace, AStreamWithoutItsParameterSetYetIsReadOnForIt) {
    // The parameter sets of the first repetition become filler (NAL unit type 12), so the
    // first one comes after about 680 KB.
    std::string late = whole_ts(Programme::p720);
    constexpr std::string_view sps_start("\0\0\1\x67", 4);
    for (std::size_t at = late.find(sps_start); at != std::string::npos; at = late.find(sps_start, at + 1)) late[at + 3] = 0x6C;
    for (int segment = 3; segment < 6; ++segment) late += demo::ts_segment(Programme::p720, segment);
    const std::string early = whole_ts(Programme::p720) + demo::ts_segment(Programme::p720, 3);
    PacedChecks checks;
    serve_paced(checks.add_site(), "/late.ts", late, "video/mp2t", {});
    serve_paced(checks.add_site(), "/early.ts", early, "video/mp2t", {});
    const std::vector<ProbeVerdict> verdicts = checks.run({"/late.ts", "/early.ts"});
    ASSERT_TRUE(verdicts[0].media && verdicts[1].media);
    EXPECT_EQ(verdicts[0].media->picture, (PictureSize{1280, 720}));
    EXPECT_GT(verdicts[0].media->bytes, std::uint64_t{600} << 10);
    EXPECT_EQ(verdicts[1].media->picture, (PictureSize{1280, 720}));
    EXPECT_LT(verdicts[1].media->bytes, std::uint64_t{600} << 10);
}

}  // namespace
}  // namespace strevo
