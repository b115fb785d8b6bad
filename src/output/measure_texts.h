// The media step's measures as the workbook and the report write them.
#pragma once

#include <optional>
#include <string>

#include "search/verdict.h"

namespace strevo {

// "1920x1080", the way the site writes 清晰度; empty when the stream did not say.
std::string picture_text(const std::optional<PictureSize>& picture);
// Kilobytes (1024 bytes) a second, a whole number; and the same as the number it writes.
std::string speed_text(std::int64_t bytes_per_second);
std::int64_t speed_kilobytes(std::int64_t bytes_per_second);
// The pace the media arrived at by their own clock, to one decimal ("1.6"); empty without one.
// As a number, rounded the same way.
std::string pace_text(const std::optional<double>& pace);
double pace_rounded(double pace);
// "TS", "FLV", "fMP4", "MP4", "MKV", "AAC", "MP3"; empty for anything else.
std::string media_kind_text(MediaKind kind);

}  // namespace strevo
