// The media reader on the real fixtures, fed in every chunking, cut short and damaged, and on
// bodies that are not media or only look like it.
#include "media/media_reader.h"
#include "media/time_stamps.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <map>
#include <vector>

#include "media_fixtures.h"
#include "media_printers.h"

namespace strevo {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;
using test::media_fixture;
using test::media_fixtures;

// Gathers everything a reader answers about one body, so a whole read and a chunked read compare
// with one ==.
struct Answers {
    MediaKind kind = MediaKind::undecided;
    std::optional<PictureSize> stream_size;
    std::optional<PictureSize> metadata_size;
    std::uint64_t bytes_fed = 0;
    bool operator==(const Answers&) const = default;
};

// gtest uses this to show a failing comparison of two `Answers` field by field.
void PrintTo(const Answers& answers, std::ostream* out) {
    *out << testing::PrintToString(answers.kind) << ", stream "
         << testing::PrintToString(answers.stream_size) << ", metadata "
         << testing::PrintToString(answers.metadata_size) << ", " << answers.bytes_fed << " bytes";
}

Answers read_media(std::string_view bytes, std::size_t chunk = 0) {
    MediaReader reader;
    // 0 means one feed of the whole body; the `max` with 1 keeps the step from being zero.
    if (chunk == 0) chunk = std::max<std::size_t>(bytes.size(), 1);
    for (std::size_t at = 0; at < bytes.size(); at += chunk) reader.feed(bytes.substr(at, chunk));
    // `finish` comes before the answers are read, so a read that ends mid-body still settles what
    // it can.
    reader.finish();
    return {reader.kind(), reader.stream_picture_size(), reader.metadata_picture_size(),
            reader.bytes_fed()};
}

// What a fixture was made as, by the start of its name.
MediaKind kind_made_as(std::string_view fixture_name) {
    // Maps the text before a fixture name's first "_" or "." to the kind it was made as; for
    // example "webm_..." maps to mkv.
    const std::map<std::string_view, MediaKind> by_prefix = {
        {"ts", MediaKind::mpeg_ts}, {"flv", MediaKind::flv},   {"fmp4", MediaKind::fmp4},
        {"mp4", MediaKind::mp4},    {"mkv", MediaKind::mkv},   {"webm", MediaKind::mkv},
        {"mp3", MediaKind::mp3},    {"adts", MediaKind::adts},
    };
    // With no "_" or "." the whole name is the prefix; a prefix missing from the table, such as
    // "h264" in "h264_baseline_1280x720.sps", means not_media.
    const auto prefix = by_prefix.find(fixture_name.substr(0, fixture_name.find_first_of("_.")));
    return prefix == by_prefix.end() ? MediaKind::not_media : prefix->second;
}

// A fixture with some of its bytes changed.
std::string changed(std::string_view fixture, std::size_t at, std::string_view bytes) {
    // `replace` with `bytes.size()` as the count overwrites in place, so the fixture keeps its
    // length.
    return std::string(media_fixture(fixture)).replace(at, bytes.size(), bytes);
}

std::size_t first_adts_frame_length() {
    const auto adts = media_fixture("adts.aac");
    // Reads the 13-bit ADTS frame length from the low 2 bits of byte 3, all of byte 4 and the top
    // 3 bits of byte 5. For example, bytes 0x00, 0x20, 0x00 give 0x20 << 3 = 256.
    return std::size_t{static_cast<unsigned char>(adts[3]) & 3u} << 11 |
           std::size_t{static_cast<unsigned char>(adts[4])} << 3 |
           static_cast<unsigned char>(adts[5]) >> 5;
}

// Bytes of no stream that still have 0x47 at the start of each of twenty 188-byte packets.
std::string sync_bytes_every_packet() {
    std::string bytes(20 * 188, '\0');
    // A fixed seed for a linear congruential generator gives the same bytes on every run.
    std::uint32_t state = 7;
    for (char& b : bytes) {
        state = state * 1103515245 + 12345;
        // The high byte of the state is taken, since the low bits of such a generator repeat with
        // short periods.
        b = static_cast<char>(state >> 24);
    }
    // The sync byte is set only after the fill, so every 188th byte is 0x47 while the rest stays
    // random.
    for (std::size_t at = 0; at < bytes.size(); at += 188) bytes[at] = 0x47;
    return bytes;
}

TEST(MediaKind, EveryFixtureIsWhatItWasMadeAsBeforeItsBodyEnds) {
    // Guards against an empty fixture table, which would let the loop below pass without checking
    // anything.
    ASSERT_GT(media_fixtures().size(), 20u);
    for (const auto& fixture : media_fixtures()) {
        MediaReader reader;
        reader.feed(fixture.bytes);
        // There is no `finish` here: the kind must already be decided from the bytes alone.
        EXPECT_EQ(reader.kind(), kind_made_as(fixture.name)) << fixture.name;
    }
}

TEST(MediaKind, BodiesThatAreNotMediaOrOnlyLookLikeIt) {
    // The TS fixture's packets go: 0 the service table, 1 the PAT, and so on, as the
    // damaged-stream test lists.
    const auto ts = media_fixture("ts_h264_1920x1080.ts");
    const auto adts = media_fixture("adts.aac");
    const std::size_t frame = first_adts_frame_length();
    const auto id3 = "ID3\x04\0\0\0\0\0\x0A"s + std::string(10, '\0');  // 10 bytes of tag
    // One MP3 frame header followed by zeros makes 417 bytes in all.
    const auto mp3 = "\xFF\xFB\x90\x64"s + std::string(413, '\0');
    const struct {
        const char* what;
        std::string body;
        MediaKind kind;
    } cases[] = {
        {"an empty body", "", MediaKind::not_media},
        {"an HTML error page", "<!DOCTYPE html><html><body>404 Not Found</body></html>",
         MediaKind::not_media},
        {"a JSON answer", R"({"code":403,"msg":"forbidden"})", MediaKind::not_media},
        {"a playlist", "#EXTM3U\n#EXTINF:10,\nsegment0.ts\n", MediaKind::not_media},
        {"FLV of version 2", "FLV\x02\x01\0\0\0\x09"s, MediaKind::not_media},
        {"the start of an FLV signature", "FL", MediaKind::not_media},
        {"one whole TS packet (of the service table, no PAT, PMT or PES in it)", std::string(ts.substr(0, 188)),
         MediaKind::not_media},
        {"two whole TS packets, the second a PAT", std::string(ts.substr(0, 376)), MediaKind::mpeg_ts},
        {"random bytes with the sync byte every 188", sync_bytes_every_packet(), MediaKind::not_media},
        {"one and a half TS packets", std::string(ts.substr(0, 282)), MediaKind::not_media},
        {"TS that loses its sync at the second packet",
         changed("ts_h264_1920x1080.ts", 188, "\x46"), MediaKind::not_media},
        {"TS that loses its sync at the third packet", changed("ts_h264_1920x1080.ts", 376, "\x46"),
         MediaKind::not_media},
        {"MPEG audio layer 3", mp3, MediaKind::mp3},
        {"a JPEG picture", "\xFF\xD8\xFF\xE0\0\x10JFIF"s, MediaKind::not_media},
        {"ADTS with sampling frequency index 13", changed("adts.aac", 2, "\x74"),
         MediaKind::not_media},
        {"ADTS with a frame shorter than its header", changed("adts.aac", 3, "\x80\x00\xBF"sv),
         MediaKind::not_media},
        {"ADTS whose second frame has no sync", changed("adts.aac", frame, "\x00"sv),
         MediaKind::not_media},
        {"ADTS of a single frame", std::string(adts.substr(0, frame)), MediaKind::adts},
        {"ADTS after an ID3 tag", id3 + std::string(adts), MediaKind::adts},
        {"MPEG audio layer 3 after an ID3 tag", id3 + mp3, MediaKind::mp3},
        {"a box of another type", "\0\0\0\x10wide\0\0\0\0\0\0\0\0"s, MediaKind::not_media},
        {"an ftyp box smaller than its brands", "\0\0\0\x0C"s + "ftypisom", MediaKind::not_media},
        {"an ftyp box of 4 GB", "\xFF\xFF\xFF\xF0"s + "ftypisom\0\0\0\0"s, MediaKind::not_media},
        {"a moof whose first box is larger than it",
         "\0\0\0\x18moof\0\0\0\x20mfhd"s + std::string(8, '\0'), MediaKind::not_media},
        {"a moov with a 64-bit size",
         "\0\0\0\x01moov\0\0\0\0\0\0\0\x20\0\0\0\x10mvhd"s + std::string(12, '\0'), MediaKind::mp4},
        {"a sidx of version 2", "\0\0\0\x2Csidx\x02"s + std::string(35, '\0'),
         MediaKind::not_media},
    };
    // `read_media` feeds each body whole and calls `finish`, so "not_media" here is the final
    // answer and not merely undecided.
    for (const auto& c : cases) EXPECT_EQ(read_media(c.body).kind, c.kind) << c.what;
}

TEST(MediaKind, IsDecidedAsSoonAsTheBytesAllowAndNoSooner) {
    // For each body this gives the count of bytes after which the kind must first be known, and
    // that kind.
    const struct {
        const char* what;
        std::string body;
        std::uint64_t decided_after;
        MediaKind kind;
    } cases[] = {
        {"an HTML page", "<html><body>", 1, MediaKind::not_media},
        {"not quite FLV", "FLX\x01", 3, MediaKind::not_media},
        {"a JPEG picture", "\xFF\xD8\xFF\xE0\0\x10JFIF"s, 2, MediaKind::not_media},
        {"a box of another type", "\0\0\0\x10wide\0\0\0\0\0\0\0\0"s, 5, MediaKind::not_media},
        {"FLV", std::string(media_fixture("flv_h264_1280x720.flv")), 4, MediaKind::flv},
        {"TS: the sync byte of a third packet", std::string(media_fixture("ts_h264_1920x1080.ts")),
         377, MediaKind::mpeg_ts},
        {"TS that loses its sync at the second packet",
         changed("ts_h264_1920x1080.ts", 188, "\x46"), 189, MediaKind::not_media},
        {"ADTS: the second frame's sync", std::string(media_fixture("adts.aac")),
         first_adts_frame_length() + 2, MediaKind::adts},
        {"an fMP4 init section: the mvex header in its moov",
         std::string(media_fixture("fmp4_h264_1280x720_init.mp4")), 1185 + 8, MediaKind::fmp4},
        {"an fMP4 segment: styp and its major brand",
         std::string(media_fixture("fmp4_h264_1280x720_segment.m4s")), 12, MediaKind::fmp4},
        {"a plain MP4: the header of the moov's last child, which ends it",
         std::string(media_fixture("mp4_h264_320x180.mp4")), 1427 + 8, MediaKind::mp4},
        {"Matroska: the whole EBML header", std::string(media_fixture("mkv_h264_1280x720.mkv")), 40,
         MediaKind::mkv},
        {"MP3: the second frame's header", std::string(media_fixture("mp3_frames.mp3")), 104 + 4,
         MediaKind::mp3},
        {"MP3 after an ID3 tag: the second frame's header",
         std::string(media_fixture("mp3_id3.mp3")), 45 + 208 + 4, MediaKind::mp3},
    };
    // The body is fed one byte at a time, stopping as soon as the kind leaves undecided, so
    // `bytes_fed` is the least count that decides it. For example, the TS fixture gives 2 * 188 +
    // 1 = 377, the third packet's sync byte.
    for (const auto& c : cases) {
        MediaReader reader;
        for (std::size_t at = 0; at < c.body.size() && reader.kind() == MediaKind::undecided; ++at)
            reader.feed(c.body.substr(at, 1));
        // Sync lost at the second packet is decided at 189 bytes, with the 0x46 at offset 188; the
        // ADTS case waits two bytes into the second frame for its sync.
        EXPECT_EQ(reader.bytes_fed(), c.decided_after) << c.what;
        EXPECT_EQ(reader.kind(), c.kind) << c.what;
    }
}

TEST(MediaReader, AnyChunkingOfABodyGivesTheSameAnswers) {
    for (const auto& fixture : media_fixtures()) {
        const Answers whole = read_media(fixture.bytes);
        // A whole read reports every byte it was given, including bytes after the kind is known.
        EXPECT_EQ(whole.bytes_fed, fixture.bytes.size());
        // The chunk sizes sit on and around the 188-byte TS packet, and 1 splits every field.
        for (std::size_t chunk : {1, 2, 3, 7, 187, 188, 189, 1000})
            EXPECT_EQ(read_media(fixture.bytes, chunk), whole)
                << fixture.name << " in chunks of " << chunk;
    }
}

// Every cut of the stream, at every byte, gives its sizes or nothing; and the cuts that hold
// the whole parameter set give the stream's size.
void expect_every_cut_gives_its_sizes_or_nothing(std::string_view fixture) {
    const auto stream = media_fixture(fixture);
    const Answers whole = read_media(stream);
    // Starts at the full length, so if no cut gives a size the check below fails for a stream that
    // has one.
    std::size_t shortest_sized_cut = stream.size();
    // Every prefix shorter than the stream, from empty up, goes through a fresh reader with
    // `finish`.
    for (std::size_t length = 0; length < stream.size(); ++length) {
        const Answers cut = read_media(stream.substr(0, length));
        if (cut.stream_size) shortest_sized_cut = std::min(shortest_sized_cut, length);
        // A cut may lack a size but must never report one other than the whole stream's.
        EXPECT_TRUE(!cut.stream_size || cut.stream_size == whole.stream_size)
            << fixture << " cut at " << length;
        EXPECT_TRUE(!cut.metadata_size || cut.metadata_size == whole.metadata_size)
            << fixture << " cut at " << length;
    }
    if (whole.stream_size) {
        // The size must be known from less than half the stream, so it comes from early parameter
        // sets and not from the end.
        EXPECT_LT(shortest_sized_cut, stream.size() / 2) << fixture;
    }
}

// ---- MPEG-TS -------------------------------------------------------------------------------

TEST(TsReader, TheVideosParameterSetGivesThePictureSize) {
    const struct {
        std::string_view fixture;
        std::optional<PictureSize> size;
    } streams[] = {
        {"ts_h264_1920x1080.ts", PictureSize{1920, 1080}},
        {"ts_h265_854x480.ts", PictureSize{854, 480}},
        {"ts_mpeg2_720x576.ts", std::nullopt},  // a video stream without a parameter set
    };
    for (const auto& stream : streams) {
        const Answers answers = read_media(media_fixture(stream.fixture));
        EXPECT_EQ(answers.kind, MediaKind::mpeg_ts) << stream.fixture;
        EXPECT_EQ(answers.stream_size, stream.size) << stream.fixture;
        EXPECT_EQ(answers.metadata_size, std::nullopt) << stream.fixture;
    }
}

TEST(TsReader, AStreamCutAnywhereGivesItsSizeOrNothing) {
    expect_every_cut_gives_its_sizes_or_nothing("ts_h264_1920x1080.ts");
    expect_every_cut_gives_its_sizes_or_nothing("ts_h265_854x480.ts");
}

// The fixture's packets in the order given.
std::string packets(std::string_view fixture, std::initializer_list<int> order) {
    std::string stream;
    // Builds a stream from the fixture's 188-byte packets by index, so packets can be reordered,
    // sent twice or dropped.
    for (int packet : order) stream += media_fixture(fixture).substr(188 * packet, 188);
    return stream;
}

std::string with_bits_flipped(std::string_view fixture, std::initializer_list<int> packets,
                              std::size_t at, unsigned char bits) {
    std::string stream(media_fixture(fixture));
    // XORs `bits` into the byte at offset `at` of each listed packet, leaving all other bytes as
    // they were.
    for (int packet : packets) stream[188 * packet + at] ^= static_cast<char>(bits);
    return stream;
}

TEST(TsReader, DamagedStreamsGiveTheSizeOrNothingButNeverAnother) {
    // 0 SDT, 1 PAT, 2 PMT, 3 to 9 the video (3 starts its PES and holds the parameter sets),
    // 10 to 12 the audio.
    constexpr auto fixture = "ts_h264_1920x1080.ts";
    // Every case must still read as TS, and its size must be the true one or none.
    const PictureSize size{1920, 1080};
    const struct {
        const char* what;
        std::string stream;
        std::optional<PictureSize> size;
    } cases[] = {
        {"the audio before the video", packets(fixture, {0, 1, 2, 10, 11, 12, 3, 4, 5, 6, 7, 8, 9}),
         size},
        {"every video packet sent twice",
         packets(fixture, {0, 1, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9}), size},
        {"the PMT's CRC broken", with_bits_flipped(fixture, {2}, 5 + 25, 0x01), std::nullopt},
        {"the video scrambled", with_bits_flipped(fixture, {3, 4, 5, 6, 7, 8, 9}, 3, 0x80),
         std::nullopt},
        {"the packet with the parameter sets flagged as broken",
         with_bits_flipped(fixture, {3}, 1, 0x80), std::nullopt},
        {"the packet with the parameter sets lost", packets(fixture, {0, 1, 2, 4, 5, 6, 7, 8, 9}),
         std::nullopt},
        {"the tables after the video", packets(fixture, {0, 3, 4, 5, 6, 7, 8, 9, 1, 2}),
         std::nullopt},
        {"the sync lost before the video", changed(fixture, 188 * 3, "\x46"), std::nullopt},
    };
    for (const auto& c : cases) {
        const Answers answers = read_media(c.stream);
        EXPECT_EQ(answers.kind, MediaKind::mpeg_ts) << c.what;
        EXPECT_EQ(answers.stream_size, c.size) << c.what;
    }
}

// ---- FLV -----------------------------------------------------------------------------------

TEST(FlvReader, SequenceHeadersAndOnMetaDataGiveTheirSizesApart) {
    const struct {
        std::string_view fixture;
        std::optional<PictureSize> stream_size;
        std::optional<PictureSize> metadata_size;
    } streams[] = {
        {"flv_h264_1280x720.flv", PictureSize{1280, 720}, PictureSize{1280, 720}},
        {"flv_flv1_640x360.flv", std::nullopt, PictureSize{640, 360}},  // Sorenson video
        {"flv_hevc12_1920x1080.flv", PictureSize{1920, 1080}, PictureSize{1920, 1080}},
        {"flv_enhanced_hvc1_854x480.flv", PictureSize{854, 480}, std::nullopt},
        {"flv_enhanced_avc1_320x180.flv", PictureSize{320, 180}, PictureSize{320, 180}},
    };
    for (const auto& stream : streams) {
        const Answers answers = read_media(media_fixture(stream.fixture));
        EXPECT_EQ(answers.kind, MediaKind::flv) << stream.fixture;
        EXPECT_EQ(answers.stream_size, stream.stream_size) << stream.fixture;
        EXPECT_EQ(answers.metadata_size, stream.metadata_size) << stream.fixture;
    }
}

TEST(FlvReader, AStreamCutAnywhereGivesItsSizesOrNothing) {
    for (const auto& fixture : media_fixtures())
        if (kind_made_as(fixture.name) == MediaKind::flv)
            expect_every_cut_gives_its_sizes_or_nothing(fixture.name);
}

std::string u16(std::size_t value) {
    // Big-endian: u16(0x0102) gives the bytes 01 02, and u24 and u32 prepend higher bytes the same
    // way.
    return {static_cast<char>(value >> 8), static_cast<char>(value)};
}
std::string u24(std::size_t value) {
    return static_cast<char>(value >> 16) + u16(value);
}
std::string u32(std::size_t value) {
    return static_cast<char>(value >> 24) + u24(value);
}

std::string flv_tag(int type, std::string_view body, std::size_t declared_size = 0) {
    const std::size_t size = declared_size != 0 ? declared_size : body.size();
    // The tag has a type byte, a 24-bit size, seven zero bytes, the body, then a 32-bit previous
    // tag size of 11 + the real body length. A nonzero `declared_size` changes only the size
    // field, so a tag can claim more than it holds.
    return static_cast<char>(type) + u24(size) + std::string(7, '\0') + std::string(body) +
           u32(11 + body.size());
}

std::string flv_file(const std::vector<std::string>& tags, std::uint32_t data_offset = 9) {
    // "FLV", version 1 and flags, then the header length. Any header past 9 bytes is padded with
    // 0xAA, followed by a zero first previous tag size.
    std::string file =
        "FLV\x01\x05" + u32(data_offset) + std::string(data_offset - 9, '\xAA') + u32(0);
    for (const auto& tag : tags) file += tag;
    return file;
}

const std::string pps = "\x68\xCE\x3C\x80";

// An AVC sequence header (or, with AVCPacketType 1, coded frames) around the fixtures'
// H.264 Baseline 1280x720 set.
std::string avc_video_tag(char packet_type = '\0') {
    const auto sps = media_fixture("h264_baseline_1280x720.sps");
    // The 0 or 1 argument sits at byte 1; the configuration record's version byte is at offset 5,
    // which the 0xFF case overwrites.
    return "\x17"s + packet_type + "\0\0\0\x01\x42\xC0\x1F\xFF\xE1"s + u16(sps.size()) +
           std::string(sps) + "\x01" + u16(pps.size()) + pps;
}

TEST(FlvReader, TagsAreFollowedByTheirHeadersAndLengths) {
    const auto sps = std::string(media_fixture("h264_baseline_1280x720.sps"));
    const PictureSize size{1280, 720};
    const struct {
        const char* what;
        std::string stream;
        std::optional<PictureSize> size;
    } cases[] = {
        {"a file header of 13 bytes", flv_file({flv_tag(9, avc_video_tag())}, 13), size},
        {"tags of an unknown type and empty ones first",
         flv_file({flv_tag(15, "\x01\x02\x03"), flv_tag(8, ""), flv_tag(9, ""),
                   flv_tag(9, avc_video_tag())}),
         size},
        {"the sequence header encrypted", flv_file({flv_tag(9 | 0x20, avc_video_tag())}),
         std::nullopt},
        {"coded frames, no sequence header", flv_file({flv_tag(9, avc_video_tag('\x01'))}),
         std::nullopt},
        {"parameter sets as Annex B in the sequence header",
         flv_file({flv_tag(9, "\x17\0\0\0\0\0\0\0\x01"s + sps + "\0\0\0\x01"s + pps)}), size},
        // A record whose version byte is not 1 is not one: its bytes would read as some size.
        {"a sequence header whose record has version 0xFF",
         flv_file({flv_tag(9, std::string(avc_video_tag()).replace(5, 1, "\xFF"))}), std::nullopt},
        {"an enhanced sequence start of AV1",
         flv_file({flv_tag(9, "\x90"s + "av01\x81\x00\x0C\x00"s)}), std::nullopt},
        {"a tag that says it is 16 MB long, before the sequence header",
         flv_file({flv_tag(18, "\x02\0\x0AonMetaData"s, 0xFFFFFF), flv_tag(9, avc_video_tag())}),
         std::nullopt},
    };
    // Each stream must still be FLV; only the size from the stream is checked.
    for (const auto& c : cases) {
        const Answers answers = read_media(c.stream);
        EXPECT_EQ(answers.kind, MediaKind::flv) << c.what;
        EXPECT_EQ(answers.stream_size, c.size) << c.what;
    }
}

std::string amf_name(std::string_view name) {
    // AMF0 names carry a 16-bit length and no type marker.
    return u16(name.size()) + std::string(name);
}
std::string amf_string(std::string_view text) {
    return "\x02" + amf_name(text);
}
std::string amf_number(double value) {
    std::string bytes(1, '\0');
    const auto bits = std::bit_cast<std::uint64_t>(value);
    // Marker 0, then the IEEE double's bits written high byte first.
    for (int shift = 56; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>(bits >> shift));
    return bytes;
}
// An empty name followed by the object-end marker closes both objects and ECMA arrays.
const std::string amf_end = "\0\0\x09"s;

using Property = std::pair<std::string_view, std::string>;

std::string ecma_array(const std::vector<Property>& properties) {
    // The ECMA array's 32-bit count is written, but the end marker still closes it.
    std::string array = "\x08" + u32(properties.size());
    for (const auto& [name, value] : properties) array += amf_name(name) + value;
    return array + amf_end;
}

std::string amf_object(const std::vector<Property>& properties) {
    std::string object = "\x03";
    for (const auto& [name, value] : properties) object += amf_name(name) + value;
    return object + amf_end;
}

TEST(FlvReader, OnMetaDataGivesAWholeWidthAndHeightOnly) {
    const auto on_metadata = amf_string("onMetaData");
    const Property width{"width", amf_number(1280)};
    const Property height{"height", amf_number(720)};
    // The "keyframes" object holds a strict array and a string, which the reader must pass over to
    // reach width and height.
    const Property index{"keyframes",
                         amf_object({{"times", "\x0A" + u32(2) + amf_number(0) + amf_number(2)},
                                     {"note", amf_string("x")}})};
    const PictureSize size{1280, 720};
    const struct {
        const char* what;
        std::string body;
        std::optional<PictureSize> size;
    } cases[] = {
        {"an ECMA array", on_metadata + ecma_array({width, height}), size},
        {"an object", on_metadata + amf_object({width, height}), size},
        {"after @setDataFrame",
         amf_string("@setDataFrame") + on_metadata + ecma_array({width, height}), size},
        {"after an index of key frames", on_metadata + ecma_array({index, width, height}), size},
        {"another script tag", amf_string("onCuePoint") + ecma_array({width, height}),
         std::nullopt},
        {"no height", on_metadata + ecma_array({width}), std::nullopt},
        {"a width that is a string",
         on_metadata + ecma_array({{"width", amf_string("1280")}, height}), std::nullopt},
        {"a width that is not whole",
         on_metadata + ecma_array({{"width", amf_number(1280.5)}, height}), std::nullopt},
        {"a width of 0", on_metadata + ecma_array({{"width", amf_number(0)}, height}),
         std::nullopt},
        {"a width of 1e300", on_metadata + ecma_array({{"width", amf_number(1e300)}, height}),
         std::nullopt},
        {"a width that is no number",
         on_metadata + ecma_array({{"width", amf_number(std::nan(""))}, height}), std::nullopt},
        {"width and height only inside another object",
         on_metadata + ecma_array({{"video", amf_object({width, height})}}), std::nullopt},
        {"a value that cannot be passed over before them",
         on_metadata + ecma_array({{"blob", "\x11\x04"s}, width, height}), std::nullopt},
    };
    // Each body is put in a single script tag (type 18); only the size from metadata is checked.
    for (const auto& c : cases)
        EXPECT_EQ(read_media(flv_file({flv_tag(18, c.body)})).metadata_size, c.size) << c.what;
}

// ---- Media time ----------------------------------------------------------------------------

// Time stamps as a stream sends them: across the wrap of their clock, with a jump where a
// relay switched its source, and out of order as frames reordered for coding are.
std::vector<std::uint64_t> loop_of_a_minute_then_a_second() {
    std::vector<std::uint64_t> stamps;
    // 61 stamps, 0 to 60 seconds at 90 kHz, then the loop starts again at 0 and adds one more
    // second.
    for (std::uint64_t second = 0; second <= 60; ++second) stamps.push_back(second * 90'000);
    stamps.push_back(0);
    stamps.push_back(90'000);
    return stamps;
}

TEST(TimeStampSpan, CountsTheTimeBetweenTheStampsNotTheirNumbers) {
    constexpr std::uint64_t ts_wrap = std::uint64_t{1} << 33;
    const struct {
        const char* what;
        std::vector<std::uint64_t> stamps;  // 90 kHz
        double seconds;
    } cases[] = {
        {"two seconds", {0, 90'000, 180'000}, 2.0},
        {"frames reordered", {3'600, 0, 7'200, 1'800}, 0.08},
        {"across the 33-bit wrap", {ts_wrap - 90'000, ts_wrap - 1, 0, 90'000}, 2.0},
        {"a jump of an hour in the middle", {0, 90'000, 3'600 * 90'000, 3'600 * 90'000 + 90'000}, 2.0},
        {"a one-minute loop that starts again", loop_of_a_minute_then_a_second(), 61.0},
        // Sound and picture a second apart in one clock (FLV's tags) are no time.
        {"a step back of a second", {0, 180'000, 90'000, 270'000}, 3.0},
    };
    for (const auto& c : cases) {
        TimeStampSpan span(90'000, 33);
        for (const std::uint64_t stamp : c.stamps) span.add(stamp);
        // ASSERT so that the dereference below never reads an empty span.
        ASSERT_TRUE(span.span()) << c.what;
        EXPECT_NEAR(std::chrono::duration<double>(*span.span()).count(), c.seconds, 0.001) << c.what;
    }
    // A span that was given no stamps has no value.
    EXPECT_FALSE(TimeStampSpan(1000, 32).span());
}

// A TS packet of PID 0x100 with only an adaptation field that holds a programme clock.
std::string pcr_packet(std::uint64_t base) {
    // The header is followed by the adaptation field's length and its flags.
    std::string packet = "\x47\x01\x00\x20"s + "\xB7\x10"s;  // adaptation only; length 183; PCR flag
    // The 33-bit base fills 32 bits over four bytes; its lowest bit goes at the top of the fifth
    // byte, under reserved bits set to one, and a zero byte ends the extension.
    packet += static_cast<char>(base >> 25);
    packet += static_cast<char>(base >> 17);
    packet += static_cast<char>(base >> 9);
    packet += static_cast<char>(base >> 1);
    packet += static_cast<char>((base & 1) << 7 | 0x7E);
    packet += '\0';
    packet.resize(188, '\xFF');
    return packet;
}

TEST(TsReader, TheProgrammeClockGivesTheTimeWhereNoPesSaysOne) {
    const auto pat = media_fixture("ts_h264_1920x1080.ts").substr(188, 188);
    MediaReader reader;
    // The fixture's packet 1, the PAT, is fed first.
    reader.feed(pat);
    for (const std::uint64_t base : {900'000u, 945'000u, 1'035'000u}) reader.feed(pcr_packet(base));
    ASSERT_TRUE(reader.media_time());
    // The clock spans 1035000 - 900000 = 135000 ticks, which at 90 kHz is 1.5 s.
    EXPECT_EQ(*reader.media_time(), std::chrono::microseconds(1'500'000));
}

}  // namespace
}  // namespace strevo
