// The MP4, Matroska and MP3 readers behind the media reader, on real encodes fed in every
// chunking and cut short, and on boxes, elements and frames built to mislead them.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "media/media_reader.h"
#include "media_fixtures.h"
#include "media_printers.h"

namespace strevo {
namespace {

using namespace std::string_literals;
using std::chrono::microseconds;
using test::media_fixture;

// What one reading of a stream gives: its kind, the picture size it reports, and its media time.
// The time stays empty until the reader has whole samples, blocks or frames to time.
struct Read {
    MediaKind kind = MediaKind::undecided;
    std::optional<PictureSize> size;
    std::optional<microseconds> time;
    bool operator==(const Read&) const = default;
};

void PrintTo(const Read& read, std::ostream* out) {
    *out << testing::PrintToString(read.kind) << ", " << testing::PrintToString(read.size) << ", "
         << (read.time ? std::to_string(read.time->count()) + " us" : "no time");
}

// Feeds the bytes to a fresh MediaReader in pieces of chunk bytes, the last piece possibly
// shorter, then calls finish before the results are read. A chunk of 0 feeds everything in one
// call, which every other chunking must agree with.
Read read_media(std::string_view bytes, std::size_t chunk = 0) {
    MediaReader reader;
    if (chunk == 0) chunk = std::max<std::size_t>(bytes.size(), 1);
    for (std::size_t at = 0; at < bytes.size(); at += chunk) reader.feed(bytes.substr(at, chunk));
    reader.finish();
    return {reader.kind(), reader.stream_picture_size(), reader.media_time()};
}

// An HLS fMP4 segment is read after its init section, as one stream.
std::string hls_fmp4() {
    // The init section's bytes come first and the segment follows in the same stream, so one
    // reader sees the moov before the moof.
    return std::string(media_fixture("fmp4_h264_1280x720_init.mp4")) +
           std::string(media_fixture("fmp4_h264_1280x720_segment.m4s"));
}

struct Stream {
    const char* what;
    std::string bytes;
    Read read;
};

// The MP3 times are the sample count over the rate, cut to whole microseconds: 10 × 576 / 22050 s
// gives 261 224 µs, and 5 × 1152 / 44100 s gives 130 612 µs, with the Info frame adding none.
std::vector<Stream> real_streams() {
    const auto fixture = [](const char* name) { return std::string(media_fixture(name)); };
    return {
        {"an HLS fMP4 segment after its init section (the video's 25 frames of 40 ms)",
         hls_fmp4(),
         {MediaKind::fmp4, PictureSize{1280, 720}, microseconds(1'000'000)}},
        {"the segment without its init section: no timescale, no sample entry",
         fixture("fmp4_h264_1280x720_segment.m4s"),
         {MediaKind::fmp4, std::nullopt, std::nullopt}},
        {"the init section alone: no samples",
         fixture("fmp4_h264_1280x720_init.mp4"),
         {MediaKind::fmp4, PictureSize{1280, 720}, std::nullopt}},
        {"a fragmented H.265 stream of two fragments",
         fixture("fmp4_h265_854x480.mp4"),
         {MediaKind::fmp4, PictureSize{854, 480}, microseconds(400'000)}},
        {"a plain H.264 MP4, its moov first: the sample tables of its 5 frames of 40 ms",
         fixture("mp4_h264_320x180.mp4"),
         {MediaKind::mp4, PictureSize{320, 180}, microseconds(200'000)}},
        {"a plain H.265 MP4",
         fixture("mp4_h265_640x360.mp4"),
         {MediaKind::mp4, PictureSize{640, 360}, microseconds(200'000)}},
        {"Matroska with H.264 and AAC: the last video frame at 183 ms, lasting 40 ms",
         fixture("mkv_h264_1280x720.mkv"),
         {MediaKind::mkv, PictureSize{1280, 720}, microseconds(223'000)}},
        {"live Matroska with H.265: a Segment and Clusters of unknown size",
         fixture("mkv_h265_854x480.mkv"),
         {MediaKind::mkv, PictureSize{854, 480}, microseconds(200'000)}},
        {"WebM with VP9: PixelWidth and PixelHeight",
         fixture("webm_vp9_320x180.webm"),
         {MediaKind::mkv, PictureSize{320, 180}, microseconds(200'000)}},
        {"MPEG-2 layer III: 10 frames of 576 samples at 22050 Hz",
         fixture("mp3_frames.mp3"),
         {MediaKind::mp3, std::nullopt, microseconds(261'224)}},
        {"an ID3 tag, an Info frame, then 5 frames of 1152 samples at 44100 Hz",
         fixture("mp3_id3.mp3"),
         {MediaKind::mp3, std::nullopt, microseconds(130'612)}},
    };
}

// Chunks of 1, 2 and 3 bytes split every header and size field across feeds, and 188 is an MPEG-TS
// packet's size. Each chunking must give the same Read as the whole stream fed at once.
TEST(ContainerReaders, RealStreamsGiveTheirKindSizeAndTimeInAnyChunking) {
    for (const auto& stream : real_streams()) {
        ASSERT_FALSE(stream.bytes.empty()) << stream.what;
        EXPECT_EQ(read_media(stream.bytes), stream.read) << stream.what;
        for (std::size_t chunk : {1, 2, 3, 7, 8, 13, 188, 1000})
            EXPECT_EQ(read_media(stream.bytes, chunk), stream.read)
                << stream.what << " in chunks of " << chunk;
    }
}

// A stream cut anywhere gives its size or none, and never more media time than a longer cut:
// a sample, block or frame counts only once its bytes have come.
TEST(ContainerReaders, AStreamCutAnywhereCarriesNoMoreTimeThanItsBytes) {
    // Reads every prefix, from no byte to the whole stream. The last prefix is the whole stream,
    // so before ends holding the full reading's time, which the final check compares.
    for (const auto& stream : real_streams()) {
        std::optional<microseconds> before;
        for (std::size_t length = 0; length <= stream.bytes.size(); ++length) {
            const Read cut = read_media(std::string_view(stream.bytes).substr(0, length));
            ASSERT_TRUE(!cut.size || cut.size == stream.read.size)
                << stream.what << " cut at " << length;
            // Once a prefix has a time, each longer prefix must have one at least as large: time
            // may appear but never shrink or vanish.
            ASSERT_TRUE(!before || (cut.time && *cut.time >= *before))
                << stream.what << " cut at " << length;
            before = cut.time;
        }
        EXPECT_EQ(before, stream.read.time) << stream.what;
    }
}

TEST(Mp4Reader, AFragmentsTimeComesWithItsSamplesNotWithItsMoof) {
    const std::string stream = hls_fmp4();
    const std::size_t init = media_fixture("fmp4_h264_1280x720_init.mp4").size();
    // In the segment: the moof at 128 says the video's 25 samples start 764 bytes into it,
    // in the mdat; the first (the key frame) is 214 bytes.
    constexpr std::size_t first_sample = 128 + 764, key_frame = 214;
    const auto time_of_cut = [&](std::size_t length) {
        return read_media(std::string_view(stream).substr(0, length)).time;
    };
    // Every byte of the key frame but its last gives no time. Its last byte brings one 40 ms
    // sample, and 37 more bytes complete the second sample, giving 80 ms.
    EXPECT_EQ(time_of_cut(init + first_sample), std::nullopt);
    EXPECT_EQ(time_of_cut(init + first_sample + key_frame - 1), std::nullopt);
    EXPECT_EQ(time_of_cut(init + first_sample + key_frame), microseconds(40'000));
    EXPECT_EQ(time_of_cut(init + first_sample + key_frame + 37), microseconds(80'000));
}

// An HLS segment is read after its init section only when it is fragmented MP4 itself.
TEST(MediaReader, AnInitSectionIsReadBeforeAFragmentedSegmentOnly) {
    // The same init section is fed before each segment. Only the fMP4 segment is read with it,
    // while the TS segment, the HTML page and the empty answer are judged by their own bytes.
    const auto init = media_fixture("fmp4_h264_1280x720_init.mp4");
    const struct {
        const char* what;
        std::string segment;
        Read read;
    } cases[] = {
        {"an fMP4 segment",
         std::string(media_fixture("fmp4_h264_1280x720_segment.m4s")),
         {MediaKind::fmp4, PictureSize{1280, 720}, microseconds(1'000'000)}},
        {"a TS segment under a stray #EXT-X-MAP",
         std::string(media_fixture("ts_h264_1920x1080.ts")),
         {MediaKind::mpeg_ts, PictureSize{1920, 1080}, std::nullopt}},
        {"an error page",
         "<html>403 Forbidden</html>",
         {MediaKind::not_media, std::nullopt, std::nullopt}},
        {"an empty answer", "", {MediaKind::not_media, std::nullopt, std::nullopt}},
    };
    for (const auto& c : cases) {
        for (std::size_t chunk : {1, 7, 4096}) {
            MediaReader reader;
            reader.feed_init_section(init);
            for (std::size_t at = 0; at < c.segment.size(); at += chunk)
                reader.feed(std::string_view(c.segment).substr(at, chunk));
            reader.finish();
            const Read read{reader.kind(), reader.stream_picture_size(), reader.media_time()};
            EXPECT_EQ(read.kind, c.read.kind) << c.what << " in chunks of " << chunk;
            EXPECT_EQ(read.size, c.read.size) << c.what << " in chunks of " << chunk;
            if (c.read.kind != MediaKind::mpeg_ts) {
                EXPECT_EQ(read.time, c.read.time) << c.what;
            }
            // bytes_fed counts the segment's bytes only, so the init section fed earlier adds
            // nothing to it.
            EXPECT_EQ(reader.bytes_fed(), c.segment.size()) << c.what;
        }
    }
}

// ---- built boxes, elements and frames ---------------------------------------------------

std::string be(std::uint64_t value, int bytes) {
    std::string out;
    // Writes the low bytes of value, most significant first. Bits above bytes × 8 are dropped, so
    // be(0x1234, 1) gives 0x34.
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out.push_back(static_cast<char>(value >> shift));
    return out;
}

std::string box(std::string_view type, std::string_view body) {
    // An ISO BMFF box whose 32-bit size counts its own 8-byte header, so an empty body gives size
    // 8.
    return be(8 + body.size(), 4) + std::string(type) + std::string(body);
}

std::string full_box(std::string_view type, int version, std::uint32_t flags,
                     std::string_view body) {
    // A full box puts a version byte and a 24-bit flags field before its body.
    return box(type, static_cast<char>(version) + be(flags, 3) + std::string(body));
}

const std::string ftyp = box("ftyp", "isom\0\0\0\0isomiso6"s);

// A moov of one video track (id 1, timescale 1000) whose trex gives each sample 40 ms and
// 100 bytes.
std::string fragmented_moov() {
    // The tkhd carries 8 zero bytes of creation and modification time, then track ID 1. The mdhd
    // gives timescale 1000 after its two times. The hdlr names the handler vide, which marks a
    // video track.
    const std::string trak = box(
        "trak",
        full_box("tkhd", 0, 3, std::string(8, '\0') + be(1, 4) + std::string(68, '\0')) +
            box("mdia",
                full_box("mdhd", 0, 0, std::string(8, '\0') + be(1000, 4) + std::string(8, '\0')) +
                    full_box("hdlr", 0, 0, be(0, 4) + "vide" + std::string(13, '\0'))));
    // The trex fields are track ID 1, sample description 1, then the default duration of 40 ticks
    // and default size of 100 bytes that a bare trun's samples fall back on, and flags 0.
    const std::string mvex = box(
        "mvex", full_box("trex", 0, 0, be(1, 4) + be(1, 4) + be(40, 4) + be(100, 4) + be(0, 4)));
    return box("moov", trak + mvex);
}

// A moof of one track run of `count` samples with no fields of their own, its data right
// after it in an mdat of `mdat_bytes`.
std::string fragment(std::uint32_t count, std::uint64_t decode_time, std::size_t mdat_bytes) {
    // The tfhd flag 0x20000 makes data offsets count from the moof's first byte, and version 1 of
    // tfdt holds a 64-bit decode time.
    const std::string tfhd = full_box("tfhd", 0, 0x20000, be(1, 4));
    const std::string tfdt = full_box("tfdt", 1, 0, be(decode_time, 8));
    // The moof size is summed by hand because the trun's data offset must be known before the trun
    // is built. It is 8 for the moof header, 16 for mfhd, 8 for the traf header, the tfhd and
    // tfdt, and 20 for the trun with its count and offset.
    const std::size_t moof_size = 8 + 16 + 8 + tfhd.size() + tfdt.size() + 20;
    // Flag 0x001 says a data offset is present. moof_size + 8 skips the mdat's header, so the
    // first sample starts at the mdat's first data byte.
    const std::string trun = full_box("trun", 0, 0x001, be(count, 4) + be(moof_size + 8, 4));
    const std::string moof =
        box("moof", full_box("mfhd", 0, 0, be(1, 4)) + box("traf", tfhd + tfdt + trun));
    return moof + box("mdat", std::string(mdat_bytes, '\0'));
}

// With timescale 1000 and 40-tick samples, 3 samples give 120 ms. Two fragments run from 5000 to
// 5120 + 2 × 40 = 5200, giving 200 ms. 250 mdat bytes hold only two whole samples, giving 80 ms,
// and 300 bytes bound a count of 0xFFFFFFFF to three timed samples. Broken boxes end with no time,
// while the kind stays fmp4.
TEST(Mp4Reader, BuiltBoxesAreFollowedByTheirSizesAndBounded) {
    const std::string moov = fragmented_moov();
    const struct {
        const char* what;
        std::string stream;
        std::optional<microseconds> time;
    } cases[] = {
        {"three samples of 100 bytes", ftyp + moov + fragment(3, 5000, 300), microseconds(120'000)},
        {"two fragments: from the first decode time to the last sample's end",
         ftyp + moov + fragment(3, 5000, 300) + fragment(2, 5120, 200), microseconds(200'000)},
        {"the last sample's bytes cut short", ftyp + moov + fragment(3, 5000, 250),
         microseconds(80'000)},
        {"a fragment before the moov: no timescale yet", ftyp + fragment(3, 0, 300) + moov,
         std::nullopt},
        {"4 billion samples: as many wait for their bytes as are kept, the rest are placed at once",
         ftyp + moov + fragment(0xFFFFFFFF, 5000, 300), microseconds(120'000)},
        {"4 billion samples of a track no moov has told of", ftyp + fragment(0xFFFFFFFF, 0, 300),
         std::nullopt},
        {"a box smaller than its header", ftyp + moov + be(4, 4) + "free" + fragment(3, 0, 300),
         std::nullopt},
        {"a box larger than its parent",
         ftyp + moov + box("moof", be(0x1000, 4) + "traf") + fragment(3, 0, 300), std::nullopt},
        {"boxes nested past any file's depth",
         ftyp +
             [] {
                 std::string nested = "";
                 // Wraps 40 empty boxes, alternating moof and traf, each around the one before.
                 for (int i = 0; i < 40; ++i) nested = box(i % 2 ? "traf" : "moof", nested);
                 return nested;
             }() +
             moov + fragment(3, 0, 300),
         std::nullopt},
    };
    for (const auto& c : cases) {
        const Read read = read_media(c.stream);
        EXPECT_EQ(read.kind, MediaKind::fmp4) << c.what;
        EXPECT_EQ(read.time, c.time) << c.what;
        // Chunks of 5 bytes make size and type fields straddle feeds.
        EXPECT_EQ(read_media(c.stream, 5), read) << c.what;
    }
}

// A moov holding an mvex, or any moof, makes the stream fmp4. Otherwise it is mp4, whether the
// moov comes first, last, only in part, or not at all.
TEST(MediaKind, AnMp4IsFragmentedWhenItsMoovSaysSoOrAMoofComes) {
    const std::string plain_moov = box("moov", box("mvhd", std::string(100, '\0')));
    const struct {
        const char* what;
        std::string body;
        MediaKind kind;
    } cases[] = {
        {"a moov with an mvex", ftyp + fragmented_moov(), MediaKind::fmp4},
        {"a moov without one, then the media", ftyp + plain_moov + box("mdat", "x"),
         MediaKind::mp4},
        {"the media first, its moov at the end", ftyp + box("mdat", "x") + plain_moov,
         MediaKind::mp4},
        {"a moof after a moov of a plain look", ftyp + box("free", "") + box("moof", ""),
         MediaKind::fmp4},
        {"a moov whose tracks run past what is read first",
         ftyp + be(8 + 200'000, 4) + "moov" + be(8 + 199'000, 4) + "trak" +
             std::string(70'000, '\0'),
         MediaKind::mp4},
        {"an ftyp alone", ftyp, MediaKind::mp4},
    };
    for (const auto& c : cases) EXPECT_EQ(read_media(c.body).kind, c.kind) << c.what;
}

// ---- Matroska ------------------------------------------------------------------------------

std::string element(std::uint32_t id, std::string_view data) {
    // The ID is written in as many bytes as its value needs, which keeps the length marker the ID
    // already carries in its first byte.
    std::string out = id > 0xFFFFFF ? be(id, 4)
                      : id > 0xFFFF ? be(id, 3)
                      : id > 0xFF   ? be(id, 2)
                                    : be(id, 1);
    // The size is always an 8-byte EBML number. The 1 at bit 56 is the first byte's length marker,
    // leaving 56 bits for the size itself.
    return out + be(data.size() | (std::uint64_t{1} << 56), 8) + std::string(data);
}

std::string unknown_size(std::uint32_t id) {
    // After the 4-byte ID, 0x01 followed by seven 0xFF bytes is an 8-byte number with every value
    // bit set, which EBML reserves for an unknown size.
    return be(id, 4) + "\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF"s;
}

// An EBML header whose DocType holds matroska, which every built Matroska stream here starts with.
const std::string ebml_header = element(0x1A45DFA3, element(0x4282, "matroska"));

std::string simple_block(int track, std::int16_t time) {
    // A SimpleBlock: the track as a one-byte EBML number, a signed 16-bit time relative to its
    // Cluster's Timecode, a flags byte, then a five-byte frame.
    return element(0xA3, static_cast<char>(0x80 | track) + be(static_cast<std::uint16_t>(time), 2) +
                             "\x80" + "frame");
}

TEST(MkvReader, BuiltElementsAreFollowedByTheirSizesAndBounded) {
    // A Video element of PixelWidth 1920, PixelHeight 1080 and PixelCropBottom 8, so the reported
    // height is 1080 − 8 = 1072.
    const std::string video = element(
        0xE0, element(0xB0, be(1920, 2)) + element(0xBA, be(1080, 2)) + element(0x54AA, be(8, 1)));
    // A Tracks element with one video TrackEntry: track number 1, track type 1, codec V_VP9 and a
    // DefaultDuration of 40 000 000 ns, which is 40 ms.
    const std::string tracks =
        element(0x1654AE6B, element(0xAE, element(0xD7, "\x01") + element(0x83, "\x01") +
                                              element(0x86, "V_VP9") +
                                              element(0x23E383, be(40'000'000, 4)) + video));
    // An audio track first, then H.264 whose parameter sets say 1280x720 where its
    // PixelWidth and PixelHeight say otherwise.
    const auto sps = media_fixture("h264_baseline_1280x720.sps");
    const std::string avcc = "\x01\x42\xC0\x1F\xFF\xE1"s + be(sps.size(), 2) + std::string(sps) +
                             "\x01" + be(4, 2) + "\x68\xCE\x3C\x80";
    const std::string avc_tracks = element(
        0x1654AE6B,
        element(0xAE, element(0xD7, "\x02") + element(0x83, "\x02") + element(0x86, "A_AAC")) +
            element(0xAE, element(0xD7, "\x01") + element(0x83, "\x01") +
                              element(0x86, "V_MPEG4/ISO/AVC") + element(0x63A2, avcc) + video));
    // Info's TimecodeScale of 1 000 000 ns makes each tick 1 ms.
    const std::string info = element(0x1549A966, element(0x2AD7B1, be(1'000'000, 3)));
    // A Cluster at Timecode 1000 with blocks at 0, +40 and −20 ticks, so the earliest starts at
    // 980 and the latest at 1040. With the 40 ms DefaultDuration the span is 1080 − 980 = 100 ms;
    // without it, 60 ms.
    const std::string cluster =
        element(0x1F43B675, element(0xE7, be(1000, 2)) + simple_block(1, 0) + simple_block(1, 40) +
                                simple_block(1, -20));
    // The unknown-size clusters put blocks at 0 and 80 ms, so 80 + 40 gives 120 ms. Dropping the
    // last byte cuts the −20 block, leaving 1000 to 1040 + 40, which is 80 ms. A block of unknown
    // size gives no time.
    const struct {
        const char* what;
        std::string stream;
        std::optional<PictureSize> size;
        std::optional<microseconds> time;
    } cases[] = {
        {"PixelHeight less PixelCropBottom; blocks from -20 ms to 40 + 40 ms",
         ebml_header + element(0x18538067, info + tracks + cluster), PictureSize{1920, 1072},
         microseconds(100'000)},
        {"the parameter sets of CodecPrivate before PixelWidth and PixelHeight; no DefaultDuration",
         ebml_header + element(0x18538067, info + avc_tracks + cluster), PictureSize{1280, 720},
         microseconds(60'000)},
        {"a Segment and a Cluster of unknown size, a Cluster after them",
         ebml_header + unknown_size(0x18538067) + info + tracks + unknown_size(0x1F43B675) +
             element(0xE7, be(0, 1)) + simple_block(1, 0) + unknown_size(0x1F43B675) +
             element(0xE7, be(80, 1)) + simple_block(1, 0),
         PictureSize{1920, 1072}, microseconds(120'000)},
        {"the last block cut short does not count",
         [&] {
             const std::string whole = ebml_header + element(0x18538067, info + tracks + cluster);
             return whole.substr(0, whole.size() - 1);
         }(),
         PictureSize{1920, 1072}, microseconds(80'000)},
        {"an element larger than its parent",
         ebml_header + element(0x18538067, info + element(0x1654AE6B, "\xAE\x9F")), std::nullopt,
         std::nullopt},
        {"a block of unknown size",
         ebml_header + unknown_size(0x18538067) + info + tracks + unknown_size(0x1F43B675) +
             "\xA3\xFF" + "frame",
         PictureSize{1920, 1072}, std::nullopt},
        {"a TimecodeScale of 0 is the default's",
         ebml_header + unknown_size(0x18538067) + element(0x1549A966, element(0x2AD7B1, "")) +
             tracks + cluster,
         PictureSize{1920, 1072}, microseconds(100'000)},
    };
    for (const auto& c : cases) {
        const Read read = read_media(c.stream);
        EXPECT_EQ(read.kind, MediaKind::mkv) << c.what;
        EXPECT_EQ(read.size, c.size) << c.what;
        EXPECT_EQ(read.time, c.time) << c.what;
        // Chunks of 3 bytes split the 8-byte sizes and the multi-byte IDs across feeds.
        EXPECT_EQ(read_media(c.stream, 3), read) << c.what;
    }
}

// A matroska or webm DocType, or none, makes EBML a Matroska stream. Another DocType, an unknown
// or impossible header size, or a child past the header's end gives not_media.
TEST(MediaKind, EbmlIsMatroskaByItsDocType) {
    const struct {
        const char* what;
        std::string body;
        MediaKind kind;
    } cases[] = {
        {"matroska", ebml_header, MediaKind::mkv},
        {"webm", element(0x1A45DFA3, element(0x4282, "webm")), MediaKind::mkv},
        {"no doc type", element(0x1A45DFA3, element(0x4286, "\x01")), MediaKind::mkv},
        {"another doc type", element(0x1A45DFA3, element(0x4282, "mka-ish")), MediaKind::not_media},
        {"a header of unknown size", "\x1A\x45\xDF\xA3\xFF"s, MediaKind::not_media},
        {"a header too long to be one", "\x1A\x45\xDF\xA3\x10\x00\x00\x01"s, MediaKind::not_media},
        {"a child larger than the header", "\x1A\x45\xDF\xA3\x84\x42\x82\x88webm"s,
         MediaKind::not_media},
    };
    for (const auto& c : cases) EXPECT_EQ(read_media(c.body).kind, c.kind) << c.what;
}

// ---- MP3 -----------------------------------------------------------------------------------

// MPEG-1 layer III at 128 kbit/s and 44100 Hz: 417 bytes of 1152 samples.
std::string mp3_frame(char first_data = '\0') {
    // The frame is 4 header bytes, one chosen data byte and 412 zeros, 417 bytes in all.
    return "\xFF\xFB\x90\x64"s + first_data + std::string(412, '\0');
}
// 1152 / 44100 s is 26 122.4 µs, kept here cut to 26 122 µs.
constexpr microseconds mp3_frame_time(26'122);

// The expected times are the total samples over 44100, cut once. Three frames are 3456 / 44100 s,
// or 78 367.3 µs, so 78 367, one more than 3 × 26 122; two whole frames give 52 244. A Xing frame
// adds no time though it is a whole frame, and junk or a frame of another sampling frequency is
// passed over.
TEST(Mp3Reader, FramesOfTheFirstFramesStreamAreCounted) {
    const std::string frame = mp3_frame();
    const struct {
        const char* what;
        std::string stream;
        std::optional<microseconds> time;
    } cases[] = {
        {"three frames", frame + frame + frame, mp3_frame_time * 3 + microseconds(1)},
        {"the last frame cut short", frame + frame + frame.substr(0, 416), microseconds(52'244)},
        {"junk between frames is passed over", frame + frame + "\xFF\xFF junk \xFF" + frame,
         mp3_frame_time * 3 + microseconds(1)},
        {"a frame of another sampling frequency is not the stream's",
         frame + frame + "\xFF\xFB\x94\x64"s + std::string(449, '\0') + frame,
         mp3_frame_time * 3 + microseconds(1)},
        {"an ID3 tag with a footer first",
         "ID3\x04\x00\x10\x00\x00\x00\x02xx"s + "3DI\x04\x00\x10\x00\x00\x00\x02"s + frame,
         mp3_frame_time},
        {"a Xing frame first does not count",
         "\xFF\xFB\x90\x64"s + std::string(32, '\0') + "Xing" + std::string(377, '\0') + frame,
         mp3_frame_time},
    };
    for (const auto& c : cases) {
        const Read read = read_media(c.stream);
        EXPECT_EQ(read.kind, MediaKind::mp3) << c.what;
        EXPECT_EQ(read.time, c.time) << c.what;
        // Feeding one byte at a time splits every header and the Xing tag across calls.
        EXPECT_EQ(read_media(c.stream, 1), read) << c.what;
    }
}

// One frame is not enough: a frame followed by no frame, or by one of another stream, gives
// not_media, as do the free bit rate and reserved fields. Two matching frames, or an ID3 tag, give
// mp3.
TEST(MediaKind, MpegAudioIsToldFromAdtsAndFromNoise) {
    const struct {
        const char* what;
        std::string body;
        MediaKind kind;
    } cases[] = {
        {"two frames", mp3_frame() + mp3_frame(), MediaKind::mp3},
        {"a frame, then no frame", mp3_frame() + "\x00\x00\x00\x00"s, MediaKind::not_media},
        {"a frame, then one of another stream", mp3_frame() + "\xFF\xF3\x40\xC4"s,
         MediaKind::not_media},
        {"the free bit rate", "\xFF\xFB\x00\x64"s + std::string(500, '\0'), MediaKind::not_media},
        {"a reserved sampling frequency", "\xFF\xFB\x9C\x64"s + std::string(500, '\0'),
         MediaKind::not_media},
        {"a reserved version", "\xFF\xEB\x90\x64"s + std::string(500, '\0'), MediaKind::not_media},
        {"an ID3 tag of 100 KB (cover art)",
         "ID3\x03\x00\x00\x00\x06\x1A\x00"s + std::string(100'000, 'x'), MediaKind::mp3},
    };
    for (const auto& c : cases) EXPECT_EQ(read_media(c.body).kind, c.kind) << c.what;
}

}  // namespace
}  // namespace strevo
