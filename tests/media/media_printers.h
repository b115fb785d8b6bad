// How the tests show picture sizes and media kinds in their messages.
#pragma once

#include <ostream>

#include "media/media_kind.h"
#include "media/picture_size.h"

namespace strevo {

inline void PrintTo(const PictureSize& size, std::ostream* out) {
    *out << size.width << "x" << size.height;
}

inline void PrintTo(MediaKind kind, std::ostream* out) {
    constexpr const char* names[] = {"undecided", "not_media", "mpeg_ts", "flv", "fmp4", "adts",
                                     "mp4",       "mkv",       "mp3"};
    *out << names[static_cast<int>(kind)];
}

}  // namespace strevo
