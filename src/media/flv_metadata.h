// The picture size an FLV script tag's onMetaData says: its width and height, AMF0 numbers
// among the properties of the ECMA array or object that follows the name.
#pragma once

#include <optional>
#include <string_view>

#include "media/picture_size.h"

namespace strevo {

// script_data: the body of a script tag (type 18); nothing unless it is onMetaData with a
// plausible, whole width and height.
std::optional<PictureSize> flv_metadata_picture_size(std::string_view script_data);

}  // namespace strevo
