// The picture size in a decoder configuration record, the form in which FLV (and MP4) carry
// a video stream's parameter sets: the first sequence parameter set in it that reads.
#pragma once

#include <optional>
#include <string_view>

#include "media/picture_size.h"

namespace strevo {

// AVCDecoderConfigurationRecord (avcC).
std::optional<PictureSize> avc_config_picture_size(std::string_view record);
// HEVCDecoderConfigurationRecord (hvcC).
std::optional<PictureSize> hevc_config_picture_size(std::string_view record);

}  // namespace strevo
