// The picture size a video stream's sequence parameter set says, with its cropping applied.
// Each takes one NAL unit: its header byte(s) included, its emulation-prevention bytes still
// in, any bytes after the fields that matter ignored. Nothing comes back for another kind of
// NAL unit, for a set cut short before its size, and for a size that is no picture's.
#pragma once

#include <optional>
#include <string_view>

#include "media/picture_size.h"

namespace strevo {

enum class VideoCodec { h264, h265 };

// The nal_unit_type of a sequence parameter set: in H.264 the low five bits of the NAL unit's
// first byte, in H.265 the six bits after its forbidden bit (an HEVC decoder record names its
// arrays' units by it too).
inline constexpr unsigned h264_sps_nal_type = 7;
inline constexpr unsigned h265_sps_nal_type = 33;

// H.264, every profile: frame cropping in units of the chroma format.
std::optional<PictureSize> h264_sps_picture_size(std::string_view nal_unit);
// H.265, base layer: the conformance window in units of the chroma format.
std::optional<PictureSize> h265_sps_picture_size(std::string_view nal_unit);

std::optional<PictureSize> sps_picture_size(VideoCodec codec, std::string_view nal_unit);
// Whether a NAL unit whose first byte is this is a sequence parameter set of the codec.
bool starts_sps(VideoCodec codec, unsigned char first_byte);

}  // namespace strevo
