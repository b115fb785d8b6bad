/*
 * Checks both sides against 1 to max_shown_side before narrowing to int, so an out-of-range value
 * never wraps.
 */
#include "media/picture_size.h"

namespace strevo {

std::optional<PictureSize> plausible_picture_size(std::int64_t width, std::int64_t height) {
    const auto plausible = [](std::int64_t side) { return side >= 1 && side <= max_shown_side; };
    if (!plausible(width) || !plausible(height)) return std::nullopt;
    return PictureSize{static_cast<int>(width), static_cast<int>(height)};
}

}  // namespace strevo
