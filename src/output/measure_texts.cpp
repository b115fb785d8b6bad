/*
 * Formats the media step's measures: the picture size, the speed in whole kilobytes, the pace to
 * one decimal and the media kind's short name, each empty when there is nothing to show.
 */
#include "output/measure_texts.h"

#include <cmath>

namespace strevo {

std::string picture_text(const std::optional<PictureSize>& picture) {
    if (!picture) return {};
    return std::to_string(picture->width) + "x" + std::to_string(picture->height);
}

// Integer division drops the rest: 2047 bytes a second give 1.
std::int64_t speed_kilobytes(std::int64_t bytes_per_second) { return bytes_per_second / 1024; }

std::string speed_text(std::int64_t bytes_per_second) { return std::to_string(speed_kilobytes(bytes_per_second)); }

// The same rounding as pace_text: 1.56 gives 1.6.
double pace_rounded(double pace) { return std::round(pace * 10) / 10; }

std::string pace_text(const std::optional<double>& pace) {
    if (!pace || !std::isfinite(*pace)) return {};
    // Rounded once to whole tenths and then split, so 1.56 becomes 16 tenths, written "1.6", and 2
    // gives "2.0".
    const auto tenths = static_cast<std::int64_t>(std::llround(*pace * 10));
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

std::string media_kind_text(MediaKind kind) {
    switch (kind) {
        case MediaKind::mpeg_ts: return "TS";
        case MediaKind::flv: return "FLV";
        case MediaKind::fmp4: return "fMP4";
        case MediaKind::adts: return "AAC";
        case MediaKind::mp4: return "MP4";
        case MediaKind::mkv: return "MKV";
        case MediaKind::mp3: return "MP3";
        case MediaKind::undecided:
        case MediaKind::not_media: break;
    }
    return {};
}

}  // namespace strevo
