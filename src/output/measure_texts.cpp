#include "output/measure_texts.h"

namespace strevo {

std::string picture_text(const std::optional<PictureSize>& picture) {
    if (!picture) return {};
    return std::to_string(picture->width) + "x" + std::to_string(picture->height);
}

std::string speed_text(std::int64_t bytes_per_second) { return std::to_string(bytes_per_second / 1024); }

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
