#include "media/decoder_config.h"

#include "media/byte_cursor.h"
#include "media/parameter_sets.h"
#include "media/sps_scanner.h"

namespace strevo {
namespace {

// Some encoders send the parameter sets of a sequence header as an Annex B stream rather
// than as a record; a record never starts with a start code (its version byte is 1).
bool is_annex_b(std::string_view record) {
    return record.starts_with(std::string_view("\0\0\1", 3)) ||
           record.starts_with(std::string_view("\0\0\0\1", 4));
}

// Both records start with configurationVersion 1; any other first byte is not a record (junk
// whose bytes would otherwise read as some size).
bool has_record_version(std::string_view record) { return !record.empty() && record[0] == 1; }

std::optional<PictureSize> annex_b_picture_size(VideoCodec codec, std::string_view stream) {
    SpsScanner scanner(codec);
    scanner.feed(stream);
    scanner.finish();
    return scanner.picture_size();
}

}  // namespace

std::optional<PictureSize> avc_config_picture_size(std::string_view record) {
    if (is_annex_b(record)) return annex_b_picture_size(VideoCodec::h264, record);
    if (!has_record_version(record)) return std::nullopt;
    ByteCursor in(record);
    in.skip(5);  // version, profile, compatibility, level, NAL unit length size
    const std::uint32_t sps_count = in.u8() & 0x1F;
    for (std::uint32_t i = 0; i < sps_count; ++i) {
        const auto unit = in.take(in.u16());
        if (in.failed()) break;
        if (auto size = h264_sps_picture_size(unit)) return size;
    }
    return std::nullopt;
}

std::optional<PictureSize> hevc_config_picture_size(std::string_view record) {
    if (is_annex_b(record)) return annex_b_picture_size(VideoCodec::h265, record);
    if (!has_record_version(record)) return std::nullopt;
    ByteCursor in(record);
    in.skip(22);  // version, profile, tier, level, formats, frame rates, length size
    const std::uint32_t arrays = in.u8();
    for (std::uint32_t array = 0; array < arrays && !in.failed(); ++array) {
        const bool are_sps = (in.u8() & 0x3F) == h265_sps_nal_type;
        const std::uint32_t units = in.u16();
        for (std::uint32_t i = 0; i < units && !in.failed(); ++i) {
            const auto unit = in.take(in.u16());
            if (are_sps && !in.failed())
                if (auto size = h265_sps_picture_size(unit)) return size;
        }
    }
    return std::nullopt;
}

}  // namespace strevo
