// The size of the pictures a video stream shows, as the stream itself or its container says.
#pragma once

#include <cstdint>
#include <optional>

namespace strevo {

struct PictureSize {
    int width = 0;
    int height = 0;
    bool operator==(const PictureSize&) const = default;
};

// No level of H.264 or H.265 allows a side longer than 16888 samples (8 x the largest frame
// size, square-rooted); a picture shown wider or higher than 16384 is taken for nonsense.
inline constexpr std::int64_t max_coded_side = 16888;
inline constexpr std::int64_t max_shown_side = 16384;

// The size when both sides are from 1 to max_shown_side, else nothing.
std::optional<PictureSize> plausible_picture_size(std::int64_t width, std::int64_t height);

}  // namespace strevo
