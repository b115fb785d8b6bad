// The sequence parameter set parsers, on sets cut from real encodes and on sets written field
// by field where no encoder makes them.
#include "media/parameter_sets.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "bit_writer.h"
#include "media_fixtures.h"
#include "media_printers.h"

namespace strevo {
namespace {

using test::BitWriter;
using test::media_fixture;

// A stored parameter set, the codec to parse it with, and the size expected after cropping, not
// the coded size.
struct RealSet {
    std::string_view fixture;
    VideoCodec codec;
    PictureSize shown;  // as ffprobe reads the stream it was cut from
};

// The sets span both codecs, cropped and interlaced pictures, scaling lists, 4:4:4, 4:2:2 at 10
// bits and monochrome, and sizes such as 853x481 that are no multiple of a block, so each crop has
// to be read exactly.
const RealSet real_sets[] = {
    {"h264_high_1920x1080.sps", VideoCodec::h264, {1920, 1080}},  // coded 1088, cropped
    {"h264_baseline_1280x720.sps", VideoCodec::h264, {1280, 720}},
    {"h264_main_854x480.sps", VideoCodec::h264, {854, 480}},
    {"h264_baseline_320x180.sps", VideoCodec::h264, {320, 180}},
    {"h264_high_interlaced_1920x1080.sps", VideoCodec::h264, {1920, 1080}},
    {"h264_high_scaling_lists_1280x720.sps", VideoCodec::h264, {1280, 720}},
    {"h264_high444_853x481.sps", VideoCodec::h264, {853, 481}},
    {"h264_high422_10bit_1920x1080.sps", VideoCodec::h264, {1920, 1080}},
    {"h264_gray_1920x1080.sps", VideoCodec::h264, {1920, 1080}},
    {"h265_main_1920x1080.sps", VideoCodec::h265, {1920, 1080}},
    {"h265_main_1280x720_sublayers.sps", VideoCodec::h265, {1280, 720}},
    {"h265_main_854x480.sps", VideoCodec::h265, {854, 480}},
    {"h265_main_320x180.sps", VideoCodec::h265, {320, 180}},
    {"h265_rext444_853x481.sps", VideoCodec::h265, {853, 481}},
    {"h265_rext422_10bit_320x180.sps", VideoCodec::h265, {320, 180}},
    {"h265_gray_854x480.sps", VideoCodec::h265, {854, 480}},
};

// The assertion makes a missing fixture fail plainly instead of as a wrong size.
TEST(SequenceParameterSet, RealEncodesGiveTheSizeTheirStreamsShow) {
    for (const auto& set : real_sets) {
        SCOPED_TRACE(set.fixture);
        const auto nal_unit = media_fixture(set.fixture);
        ASSERT_FALSE(nal_unit.empty());
        EXPECT_EQ(sps_picture_size(set.codec, nal_unit), set.shown);
    }
}

// A prefix may still end after the size fields and give the full answer, so a cut may give the
// right size or nothing, and the count only shows that some cuts gave nothing.
TEST(SequenceParameterSet, ASetCutShortGivesItsSizeOrNothingButNeverAnother) {
    for (const auto& set : real_sets) {
        SCOPED_TRACE(set.fixture);
        const auto nal_unit = media_fixture(set.fixture);
        int sized = 0;
        // Lengths stop one short of the whole set, so every call sees a truncated set.
        for (std::size_t length = 0; length < nal_unit.size(); ++length) {
            const auto size = sps_picture_size(set.codec, nal_unit.substr(0, length));
            if (size) ++sized;
            EXPECT_TRUE(!size || *size == set.shown) << "cut at " << length;
        }
        EXPECT_LT(sized, static_cast<int>(nal_unit.size()));  // the shortest cuts gave nothing
    }
}

TEST(SequenceParameterSet, OnlyASetOfItsOwnCodecAndOfTheBaseLayerIsRead) {
    // Copied into strings so that each case can overwrite its header bytes in a copy of its own.
    const auto h264 = std::string(media_fixture("h264_high_1920x1080.sps"));
    const auto h265 = std::string(media_fixture("h265_main_1920x1080.sps"));
    // The header is written over the first bytes and the payload after it is kept, so only the
    // header differs from a set that parses; the two-byte header 42 00 is built with an explicit
    // length because a string_view from the bare literal would stop at its zero byte and keep one
    // byte.
    const auto with_header = [](std::string set, std::string_view header) {
        return set.replace(0, header.size(), header);
    };
    const struct {
        const char* what;
        VideoCodec codec;
        std::string nal_unit;
    } others[] = {
        {"H.265 set read as H.264", VideoCodec::h264, h265},
        {"H.264 set read as H.265", VideoCodec::h265, h264},
        {"H.264 picture parameter set", VideoCodec::h264, with_header(h264, "\x68")},
        {"H.264 forbidden bit set", VideoCodec::h264, with_header(h264, "\xE7")},
        {"H.265 picture parameter set", VideoCodec::h265, with_header(h265, "\x44\x01")},
        {"H.265 forbidden bit set", VideoCodec::h265, with_header(h265, "\xC2\x01")},
        {"H.265 set of layer 1", VideoCodec::h265, with_header(h265, "\x42\x09")},
        {"H.265 temporal id plus 1 of 0", VideoCodec::h265,
         with_header(h265, std::string("\x42\x00", 2))},
        {"empty H.264", VideoCodec::h264, ""},
        {"empty H.265", VideoCodec::h265, ""},
    };
    // Every case, whatever its fault, must give no size at all.
    for (const auto& other : others)
        EXPECT_EQ(sps_picture_size(other.codec, other.nal_unit), std::nullopt) << other.what;
}

// An H.264 set of the Baseline profile (or of High, which adds the chroma format).
struct H264Fields {
    // 66 is Baseline, which writes no chroma fields; 100 makes h264_sps write them.
    std::uint32_t profile_idc = 66;
    std::uint32_t level_idc = 40;
    std::uint32_t chroma_format_idc = 1;
    // 80 macroblocks of 16 pixels give 1280.
    std::uint64_t width_in_mbs = 80;
    // 45 units of 16 rows give 720 while frame_mbs_only is set; otherwise each unit spans two
    // macroblock rows.
    std::uint64_t height_in_map_units = 45;
    bool frame_mbs_only = true;
    // For 4:2:0 an offset counts two pixels, so a right offset of 640 removes all 1280 columns.
    std::array<std::uint64_t, 4> crop{};  // left, right, top, bottom; all 0: no cropping
};

// Writes fields in the order an SPS is parsed, stopping after the crop flag and offsets, so the
// parser has to find the size before any VUI.
std::string h264_sps(const H264Fields& set) {
    BitWriter bits;
    bits.u(8, set.profile_idc).u(8, 0).u(8, set.level_idc).ue(0);
    // Chroma format, two zero bit-depth offsets, and two clear flags, the second meaning no
    // scaling matrices follow.
    if (set.profile_idc == 100) bits.ue(set.chroma_format_idc).ue(0).ue(0).flag(false).flag(false);
    bits.ue(0).ue(2).ue(1).flag(false);  // frame numbers, order count type 2, one reference
    // Both sizes are coded minus one, so 80 is written as 79.
    bits.ue(set.width_in_mbs - 1).ue(set.height_in_map_units - 1).flag(set.frame_mbs_only);
    // The adaptive frame/field flag exists only when frame_mbs_only is clear.
    if (!set.frame_mbs_only) bits.flag(false);
    bits.flag(true);
    const bool cropped = set.crop != std::array<std::uint64_t, 4>{};
    bits.flag(cropped);
    if (cropped)
        for (auto offset : set.crop) bits.ue(offset);
    bits.flag(false);  // no VUI
    // Header 0x67 is type 7 with the low five bits; the first test expects the escaped bytes in
    // the result.
    return bits.nal_unit("\x67");
}

// An H.265 set, Main profile, with sub-layers whose profile and level are present or not.
struct H265Fields {
    // The entry count is written as the 3-bit sub-layer count minus one, so at most seven entries
    // fit.
    std::vector<std::pair<bool, bool>> sub_layers;  // profile present, level present
    std::uint32_t chroma_format_idc = 1;
    std::uint64_t width = 1280;
    std::uint64_t height = 720;
    std::array<std::uint64_t, 4> window{};
};

std::string h265_sps(const H265Fields& set) {
    BitWriter bits;
    // Video parameter set id 0, the entry count, then the temporal nesting flag.
    bits.u(4, 0).u(3, set.sub_layers.size()).flag(true);
    // general profile (Main) and level 3.1; the sub-layers' fields are filled with a pattern
    // that reads as other sizes when a parser skips too few or too many bits
    bits.u(2, 0).u(1, 0).u(5, 1).u(32, 0x60000000).u(4, 0b1001).u(32, 0).u(12, 0).u(8, 93);
    for (auto [profile, level] : set.sub_layers) bits.flag(profile).flag(level);
    // With any sub-layer, the flag pairs are padded with zero pairs to eight, so six entries add
    // two pairs.
    if (!set.sub_layers.empty())
        for (std::size_t i = set.sub_layers.size(); i < 8; ++i) bits.u(2, 0);
    for (auto [profile, level] : set.sub_layers) {
        // 88 bits of a sub-layer profile; 143 adds its 8-bit level.
        if (profile) bits.u(32, 0xA5A5A5A5).u(32, 0x5A5A5A5A).u(24, 0xA5A5A5);
        if (level) bits.u(8, 0x5A);
    }
    // Set id 0 then the chroma format; 146 adds the separate-colour-plane flag that only format 3
    // carries.
    bits.ue(0).ue(set.chroma_format_idc);
    if (set.chroma_format_idc == 3) bits.flag(false);
    // Unlike H.264, width and height are written in pixels.
    bits.ue(set.width).ue(set.height);
    const bool windowed = set.window != std::array<std::uint64_t, 4>{};
    bits.flag(windowed);
    if (windowed)
        for (auto offset : set.window) bits.ue(offset);
    // Header 42 01 is type 33, layer 0, temporal id plus one of 1.
    return bits.nal_unit("\x42\x01");
}

TEST(SequenceParameterSet, FieldsThatEncodersRarelyWriteAreReadInTheirPlace) {
    // Level 1 after two zero bytes (profile 0, no constraint flags) needs an
    // emulation-prevention byte, which is not payload.
    const auto escaped = h264_sps({.profile_idc = 0, .level_idc = 1});
    // Asserts that the escape is present, so the next line really parses past one.
    ASSERT_NE(escaped.find(std::string_view("\0\0\x03\x01", 4)), std::string::npos);
    // Defaults of 80 by 45 macroblocks give 1280x720 only if the 03 byte is dropped.
    EXPECT_EQ(h264_sps_picture_size(escaped), (PictureSize{1280, 720}));

    // Sub-layers with and without their profile and level.
    const auto sub_layers =
        h265_sps({.sub_layers = {{true, true}, {false, true}, {true, false}, {false, false}},
                  .width = 1920,
                  .height = 1088,
                  .window = {0, 0, 0, 4}});
    // A bottom offset of 4 counts 8 rows for 4:2:0: 1088 - 8 = 1080.
    EXPECT_EQ(h265_sps_picture_size(sub_layers), (PictureSize{1920, 1080}));
    // Six full sub-layers add 6 × 96 = 576 bits before the size.
    const auto six_sub_layers = h265_sps({.sub_layers = std::vector(6, std::pair{true, true})});
    EXPECT_EQ(h265_sps_picture_size(six_sub_layers), (PictureSize{1280, 720}));
}

// 1024 macroblocks give 16384, the largest allowed; 1025 give 16400. The coded width of 1100
// macroblocks (17600) is refused though cropping 800 units (1600 pixels) leaves 16000; a height of
// 16392 and a window of 641 units (1282) over 1280 likewise fail.
TEST(SequenceParameterSet, SizesThatAreNoPicturesGiveNothing) {
    const struct {
        const char* what;
        std::string nal_unit;
        std::optional<PictureSize> size;
    } cases[] = {
        {"H.264 as large as it may be",
         h264_sps({.width_in_mbs = 1024, .height_in_map_units = 1024}), PictureSize{16384, 16384}},
        {"H.264 wider than 16384", h264_sps({.width_in_mbs = 1025}), std::nullopt},
        {"H.264 cropped to nothing", h264_sps({.crop = {0, 640, 0, 0}}), std::nullopt},
        {"H.264 cropped by more than it has", h264_sps({.crop = {0, 0, 400, 0}}), std::nullopt},
        {"H.264 coded beyond any level, cropped to a size",
         h264_sps({.width_in_mbs = 1100, .crop = {0, 800, 0, 0}}), std::nullopt},
        {"H.264 chroma format 4", h264_sps({.profile_idc = 100, .chroma_format_idc = 4}),
         std::nullopt},
        {"H.265 as large as it may be", h265_sps({.width = 16384, .height = 16384}),
         PictureSize{16384, 16384}},
        {"H.265 of width 0", h265_sps({.width = 0}), std::nullopt},
        {"H.265 higher than 16384", h265_sps({.height = 16392}), std::nullopt},
        {"H.265 width of 32 bits", h265_sps({.width = 0xFFFFFFFF}), std::nullopt},
        {"H.265 window wider than the picture", h265_sps({.window = {320, 321, 0, 0}}),
         std::nullopt},
        {"H.265 chroma format 4", h265_sps({.chroma_format_idc = 4}), std::nullopt},
    };
    for (const auto& c : cases) {
        // 0x67 & 0x1F is 7; the H.265 header 0x42 & 0x1F is 2, so it goes to the H.265 parser.
        const bool h264 = (c.nal_unit[0] & 0x1F) == 7;
        EXPECT_EQ(h264 ? h264_sps_picture_size(c.nal_unit) : h265_sps_picture_size(c.nal_unit),
                  c.size)
            << c.what;
    }
}

}  // namespace
}  // namespace strevo
