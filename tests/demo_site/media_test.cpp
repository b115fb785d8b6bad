#include "media.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "demo_site/picture_size.h"
#include "pacing.h"

extern "C" const char strevo_demo_720p_flv[], strevo_demo_720p_flv_end[];

namespace strevo::demo {
namespace {

using namespace std::chrono_literals;

constexpr size_t ts_packet = 188;
constexpr std::int64_t programme_ticks = 90'000 * programme_length.count();

int pid_of(const unsigned char* p) {
    return ((p[1] & 0x1f) << 8) | p[2];
}

// The PTS of every PES packet that starts in the stream, per PID, in stream order.
std::map<int, std::vector<std::int64_t>> presentation_times(const std::string& ts) {
    std::map<int, std::vector<std::int64_t>> times;
    for (size_t at = 0; at + ts_packet <= ts.size(); at += ts_packet) {
        const auto* p = reinterpret_cast<const unsigned char*>(ts.data() + at);
        if ((p[1] & 0x40) == 0 || (p[3] & 0x10) == 0) continue;
        const size_t payload = 4 + ((p[3] & 0x20) ? 1 + p[4] : 0);
        const unsigned char* pes = p + payload;
        if (pes[0] != 0 || pes[1] != 0 || pes[2] != 1 || (pes[7] & 0x80) == 0) continue;
        const unsigned char* b = pes + 9;
        times[pid_of(p)].push_back((std::int64_t{(b[0] >> 1) & 7} << 30) |
                                   (std::int64_t{b[1]} << 22) | (std::int64_t{b[2] >> 1} << 15) |
                                   (std::int64_t{b[3]} << 7) | (b[4] >> 1));
    }
    return times;
}

// Two whole repetitions and the start of a third, as a player joining the TS stream or
// following a live playlist gets them: the packets of each PID count on without a gap, the
// times only go forward, and a repetition is the first moved on by the programme's length.
void expect_one_unbroken_stream(Programme programme) {
    std::string joined;
    for (std::int64_t s = 0; s < 2 * media_segments + 1; ++s) joined += ts_segment(programme, s);
    ASSERT_EQ(joined.size() % ts_packet, 0u);

    std::map<int, int> last_counter;
    for (size_t at = 0; at < joined.size(); at += ts_packet) {
        const auto* p = reinterpret_cast<const unsigned char*>(joined.data() + at);
        ASSERT_EQ(p[0], 0x47) << "packet at " << at;
        if ((p[3] & 0x10) == 0) continue;
        const int pid = pid_of(p);
        const int counter = p[3] & 0x0f;
        if (last_counter.contains(pid)) {
            ASSERT_EQ(counter, (last_counter[pid] + 1) & 0x0f) << "PID " << pid << " at " << at;
        }
        last_counter[pid] = counter;
    }

    ASSERT_FALSE(presentation_times(joined).empty());
    for (const auto& [pid, times] : presentation_times(joined)) {
        for (size_t i = 1; i < times.size(); ++i) {
            EXPECT_GT(times[i], times[i - 1]) << "PID " << pid << ", PES " << i;
        }
    }
    const auto first = presentation_times(ts_segment(programme, 1));
    const auto fourth = presentation_times(ts_segment(programme, 1 + media_segments));
    for (const auto& [pid, times] : first) {
        EXPECT_EQ(fourth.at(pid).front(), times.front() + programme_ticks) << "PID " << pid;
    }
}

TEST(Media, TsSegmentsJoinIntoOneUnbrokenStreamAcrossRepetitions) {
    for (const Programme programme : programmes) {
        SCOPED_TRACE(facts(programme).name);
        expect_one_unbroken_stream(programme);
    }
}

// What the master playlists state of the pictures is what the files hold: their size, and
// a rate that no segment exceeds. A smaller picture is coded taller than it is shown.
TEST(Media, EveryPictureHasTheSizeAndAtMostTheRateStatedForIt) {
    bool some_cropped = false;
    for (const Programme programme : programmes) {
        const ProgrammeFacts stated = facts(programme);
        for (std::int64_t s = 0; s < media_segments; ++s) {
            const std::string segment = ts_segment(programme, s);
            const auto size = test::ts_picture_size(segment);
            ASSERT_TRUE(size) << stated.name << " segment " << s;
            EXPECT_EQ(size->shown, stated.picture) << stated.name << " segment " << s;
            some_cropped = some_cropped || size->coded != size->shown;
            EXPECT_LE(static_cast<std::int64_t>(segment.size()) * 8 / segment_length.count(),
                      stated.bandwidth)
                << stated.name << " segment " << s;
        }
    }
    EXPECT_TRUE(some_cropped);
    const auto flv = test::flv_picture_size(flv_piece(0));
    ASSERT_TRUE(flv);
    EXPECT_EQ(flv->shown, facts(endless_programme).picture);
}

// Each FLV tag: its type and its time in milliseconds.
std::vector<std::pair<int, std::int64_t>> flv_tags(const std::string& flv, size_t from) {
    std::vector<std::pair<int, std::int64_t>> tags;
    for (size_t at = from; at + 11 <= flv.size();) {
        const auto* t = reinterpret_cast<const unsigned char*>(flv.data() + at);
        const size_t size = (size_t{t[1]} << 16) | (size_t{t[2]} << 8) | t[3];
        tags.emplace_back(t[0], (std::int64_t{t[7]} << 24) | (t[4] << 16) | (t[5] << 8) | t[6]);
        at += 11 + size + 4;
    }
    return tags;
}

std::string flv_repetition(std::int64_t repetition) {
    std::string joined;
    for (std::int64_t piece = 0; piece < media_segments; ++piece) {
        joined += flv_piece(repetition * media_segments + piece);
    }
    return joined;
}

TEST(Media, FlashVideoPiecesAreTheFileAndThenItsRepetitionsWithoutAHeader) {
    const std::string first = flv_repetition(0);
    EXPECT_EQ(first, std::string(strevo_demo_720p_flv, strevo_demo_720p_flv_end));
    const std::string third = flv_repetition(2);
    const auto first_tags = flv_tags(first, 13);
    const auto third_tags = flv_tags(third, 0);
    ASSERT_FALSE(third_tags.empty());
    EXPECT_EQ(first_tags.front().first, 18);  // the metadata, only at the start
    std::vector<std::pair<int, std::int64_t>> expected;
    for (const auto& [type, ms] : first_tags) {
        if (type != 18) expected.emplace_back(type, ms + 2 * 1000 * programme_length.count());
    }
    EXPECT_EQ(third_tags, expected);
}

TEST(Media, LivePlaylistIsAWindowWithoutEnd) {
    EXPECT_EQ(live_playlist(41),
              "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:41\n"
              "#EXTINF:2.000,\n41.ts\n#EXTINF:2.000,\n42.ts\n#EXTINF:2.000,\n43.ts\n");
    EXPECT_EQ(live_playlist(7, "?sign=a1"),
              "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:7\n"
              "#EXTINF:2.000,\n7.ts?sign=a1\n#EXTINF:2.000,\n8.ts?sign=a1\n#EXTINF:2.000,\n"
              "9.ts?sign=a1\n");
}

// A look at a live stream reads at most half a megabyte, for at most three seconds: the
// endless streams send more than that at once, when they are opened.
TEST(Pacing, AnEndlessStreamSendsOverHalfAMegabyteAtOnce) {
    const struct {
        const char* stream;
        std::string (*piece)(std::int64_t);
    } streams[] = {
        {"TS", [](std::int64_t s) { return ts_segment(endless_programme, s); }},
        {"Flash video", &flv_piece},
    };
    for (const auto& stream : streams) {
        size_t at_once = 0;
        for (std::int64_t piece = 0; piece_due(piece) <= 0s; ++piece) {
            at_once += stream.piece(piece).size();
        }
        EXPECT_GT(at_once, size_t{512} * 1024) << stream.stream;
    }
}

TEST(Pacing, ATrickledSegmentArrivesStepByStepFarBelowItsStatedRate) {
    using std::chrono::milliseconds;
    const struct {
        milliseconds since_start;
        std::int64_t bytes;
    } steps[] = {{0ms, 1000}, {99ms, 1000}, {100ms, 2000}, {250ms, 3000}, {3000ms, 31'000}};
    for (const auto& step : steps) {
        EXPECT_EQ(trickled_bytes_due(step.since_start, 10'000), step.bytes)
            << step.since_start.count() << " ms";
    }
    // What a three-second read of a segment gets, against what its master playlist states.
    for (const Programme programme : programmes) {
        const std::int64_t read = trickled_bytes_due(3s, trickled_rate(programme));
        EXPECT_LT(read * 8 / 3, facts(programme).bandwidth / 2) << facts(programme).name;
    }
}

}  // namespace
}  // namespace strevo::demo
