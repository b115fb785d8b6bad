/*
 * Reads an H.264 or H.265 sequence parameter set in order through an RbspReader, reading or
 * skipping each field that comes before the coded picture size and its cropping. A short read or
 * an out-of-range read fails the reader, and that failure is checked once at the end. The coded
 * size, less a crop scaled into luma samples by the chroma format (and by field coding in H.264),
 * goes to shown_size. shown_size bounds the coded sides, and plausible_picture_size then bounds
 * the shown ones. sps_picture_size picks the parser by codec, and starts_sps checks the NAL header
 * byte for both parsers and for outside callers.
 */
#include "media/parameter_sets.h"

#include <array>
#include <cstdint>

#include "media/rbsp_reader.h"

namespace strevo {
namespace {

struct CodedPicture {
    std::int64_t width = 0;
    std::int64_t height = 0;
};

struct Crop {
    std::int64_t left = 0, right = 0, top = 0, bottom = 0;
};

std::optional<PictureSize> shown_size(const CodedPicture& coded, const Crop& crop) {
    // Checking the coded sides first keeps a coded size beyond any level from passing just because
    // a large crop shrank it into range.
    if (coded.width > max_coded_side || coded.height > max_coded_side) return std::nullopt;
    return plausible_picture_size(coded.width - crop.left - crop.right,
                                  coded.height - crop.top - crop.bottom);
}

Crop read_crop(RbspReader& in, std::int64_t unit_x, std::int64_t unit_y) {
    Crop crop;
    // Crop offsets come in chroma units, and multiplying by unit_x or unit_y turns them into luma
    // samples.
    crop.left = unit_x * in.ue();
    crop.right = unit_x * in.ue();
    crop.top = unit_y * in.ue();
    crop.bottom = unit_y * in.ue();
    return crop;
}

// ---- H.264 -----------------------------------------------------------------------------

// The profiles whose sets carry the chroma format, bit depths and scaling lists.
bool has_chroma_fields(std::uint32_t profile_idc) {
    constexpr std::array<std::uint32_t, 13> profiles = {100, 110, 122, 244, 44,  83, 86,
                                                        118, 128, 138, 139, 134, 135};
    for (auto profile : profiles)
        if (profile == profile_idc) return true;
    return false;
}

// A scaling list's deltas are only read while the next value is not 0.
void skip_scaling_list(RbspReader& in, int size) {
    std::int64_t last = 8, next = 8;
    for (int j = 0; j < size && !in.failed(); ++j) {
        if (next != 0) {
            const std::int64_t delta = in.se();
            // A delta outside a signed byte is beyond the syntax, so it fails the reader instead
            // of being wrapped.
            if (delta < -128 || delta > 127) in.fail();
            // Adding 256 keeps the C++ remainder from going negative: last is at least 1 and delta
            // at least -128.
            next = (last + delta + 256) % 256;
        }
        // Once next reaches 0, no more deltas are read for the rest of this list.
        if (next != 0) last = next;
    }
}

struct H264Chroma {
    std::uint32_t format_idc = 1;  // 4:2:0 unless the profile says otherwise
    bool separate_colour_planes = false;
};

H264Chroma read_h264_chroma_fields(RbspReader& in) {
    H264Chroma chroma;
    chroma.format_idc = in.ue_at_most(3);
    if (chroma.format_idc == 3) chroma.separate_colour_planes = in.flag();
    in.ue_at_most(6);  // bit_depth_luma_minus8
    in.ue_at_most(6);  // bit_depth_chroma_minus8
    in.skip(1);        // qpprime_y_zero_transform_bypass_flag
    if (in.flag()) {   // seq_scaling_matrix_present_flag
        // 4:4:4 has 12 lists instead of 8; lists 0 to 5 have 16 entries and the rest have 64.
        const int lists = chroma.format_idc == 3 ? 12 : 8;
        for (int i = 0; i < lists && !in.failed(); ++i)
            if (in.flag()) skip_scaling_list(in, i < 6 ? 16 : 64);
    }
    return chroma;
}

void skip_picture_order_count(RbspReader& in) {
    // Type 2 has no further fields here, so only types 0 and 1 read more.
    const std::uint32_t type = in.ue_at_most(2);
    if (type == 0) {
        in.ue_at_most(12);  // log2_max_pic_order_cnt_lsb_minus4
    } else if (type == 1) {
        in.skip(1);  // delta_pic_order_always_zero_flag
        in.se();     // offset_for_non_ref_pic
        in.se();     // offset_for_top_to_bottom_field
        const std::uint32_t cycle = in.ue_at_most(255);
        // Each cycle entry is one se(v) offset, and the loop stops as soon as the reader fails.
        for (std::uint32_t i = 0; i < cycle && !in.failed(); ++i) in.se();
    }
}

// ---- H.265 -----------------------------------------------------------------------------

void skip_profile_tier_level(RbspReader& in, std::uint32_t max_sub_layers_minus1) {
    // general_profile_space to general_inbld_flag, then general_level_idc
    in.skip(88);
    in.skip(8);
    std::array<bool, 8> profile_present{}, level_present{};
    // The flags exist only for sub-layers below the highest one; the caller keeps their count at 6
    // or less, within the 8-entry arrays.
    for (std::uint32_t i = 0; i < max_sub_layers_minus1; ++i) {
        profile_present[i] = in.flag();
        level_present[i] = in.flag();
    }
    if (max_sub_layers_minus1 > 0)
        for (std::uint32_t i = max_sub_layers_minus1; i < 8; ++i) in.skip(2);  // reserved
    for (std::uint32_t i = 0; i < max_sub_layers_minus1; ++i) {
        // Each sub-layer profile that is present takes 88 bits, and each level takes 8.
        if (profile_present[i]) in.skip(88);
        if (level_present[i]) in.skip(8);
    }
}

}  // namespace

std::optional<PictureSize> h264_sps_picture_size(std::string_view nal_unit) {
    if (nal_unit.empty() || !starts_sps(VideoCodec::h264, static_cast<unsigned char>(nal_unit[0])))
        return std::nullopt;
    RbspReader in(nal_unit.substr(1));
    const std::uint32_t profile_idc = in.bits(8);
    in.skip(16);        // constraint flags, level_idc
    in.ue_at_most(31);  // seq_parameter_set_id
    const H264Chroma chroma =
        has_chroma_fields(profile_idc) ? read_h264_chroma_fields(in) : H264Chroma{};
    in.ue_at_most(12);  // log2_max_frame_num_minus4
    skip_picture_order_count(in);
    in.ue();     // max_num_ref_frames
    in.skip(1);  // gaps_in_frame_num_value_allowed_flag
    const std::int64_t width_in_mbs = std::int64_t{in.ue()} + 1;
    const std::int64_t height_in_map_units = std::int64_t{in.ue()} + 1;
    const bool frame_mbs_only = in.flag();
    if (!frame_mbs_only) in.skip(1);  // mb_adaptive_frame_field_flag
    in.skip(1);                       // direct_8x8_inference_flag
    // A field-coded stream counts its height in pairs of macroblock rows, and crops in them.
    const std::int64_t fields = frame_mbs_only ? 1 : 2;
    // Example: 120 macroblocks wide and 34 map units high with field coding gives 1920 x 1088
    // coded.
    const CodedPicture coded{width_in_mbs * 16, height_in_map_units * fields * 16};
    // Monochrome or separate colour planes crop in single samples across and in fields down.
    std::int64_t unit_x = 1, unit_y = fields;
    if (!chroma.separate_colour_planes && chroma.format_idc != 0) {
        unit_x = chroma.format_idc == 3 ? 1 : 2;
        // 4:2:0 frame coding crops in 2 x 2 samples, so 4 bottom units cut 1088 rows to 1080.
        unit_y = (chroma.format_idc == 1 ? 2 : 1) * fields;
    }
    const Crop crop = in.flag() ? read_crop(in, unit_x, unit_y) : Crop{};
    if (in.failed()) return std::nullopt;
    return shown_size(coded, crop);
}

std::optional<PictureSize> h265_sps_picture_size(std::string_view nal_unit) {
    if (nal_unit.size() < 2 ||
        !starts_sps(VideoCodec::h265, static_cast<unsigned char>(nal_unit[0])))
        return std::nullopt;
    const auto second = static_cast<unsigned char>(nal_unit[1]);
    // The layer id takes the low bit of the first byte and the top five bits of the second; both
    // must be zero.
    const bool base_layer = (nal_unit[0] & 1) == 0 && (second >> 3) == 0;
    if (!base_layer || (second & 7) == 0) return std::nullopt;  // nuh_temporal_id_plus1 of 0
    RbspReader in(nal_unit.substr(2));
    in.skip(4);  // sps_video_parameter_set_id
    const std::uint32_t max_sub_layers_minus1 = in.bits(3);
    // Seven sub-layers at most, so the loops stay within their 8-entry arrays.
    if (max_sub_layers_minus1 > 6) return std::nullopt;
    in.skip(1);  // sps_temporal_id_nesting_flag
    skip_profile_tier_level(in, max_sub_layers_minus1);
    in.ue_at_most(15);  // sps_seq_parameter_set_id
    const std::uint32_t chroma_format_idc = in.ue_at_most(3);
    if (chroma_format_idc == 3) in.skip(1);  // separate_colour_plane_flag: 1 x 1 units either way
    // Braced initialisation runs the two ue() reads left to right, so the width comes first; H.265
    // counts both sides in luma samples, unlike H.264's macroblocks.
    const CodedPicture coded{in.ue(), in.ue()};
    const std::int64_t unit_x = chroma_format_idc == 1 || chroma_format_idc == 2 ? 2 : 1;
    const std::int64_t unit_y = chroma_format_idc == 1 ? 2 : 1;
    const Crop crop = in.flag() ? read_crop(in, unit_x, unit_y) : Crop{};
    if (in.failed()) return std::nullopt;
    return shown_size(coded, crop);
}

std::optional<PictureSize> sps_picture_size(VideoCodec codec, std::string_view nal_unit) {
    return codec == VideoCodec::h264 ? h264_sps_picture_size(nal_unit)
                                     : h265_sps_picture_size(nal_unit);
}

bool starts_sps(VideoCodec codec, unsigned char first_byte) {
    if ((first_byte & 0x80) != 0) return false;  // forbidden_zero_bit
    // H.265 puts the layer id's low bit last, so shifting it out leaves the six type bits, since
    // the forbidden bit is already known to be zero.
    return codec == VideoCodec::h264 ? (first_byte & 0x1F) == h264_sps_nal_type : (first_byte >> 1) == h265_sps_nal_type;
}

}  // namespace strevo
