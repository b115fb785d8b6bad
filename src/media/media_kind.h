// What the first bytes of a response body say it is, decided as soon as they allow and
// never from fewer bytes than the rule needs.
#pragma once

#include <cstddef>
#include <string_view>

namespace strevo {

enum class MediaKind { undecided, not_media, mpeg_ts, flv, fmp4, adts };

struct Recognition {
    MediaKind kind = MediaKind::undecided;
    // While undecided: how many bytes from the start the rules need to decide.
    std::size_t wanted_bytes = 0;
};

// The most bytes a decision ever needs (an ID3 tag before the first two ADTS frames).
inline constexpr std::size_t max_recognition_bytes = 64 * 1024;

// head: the body's first bytes. complete: the body holds no more than these; then the
// answer is never undecided.
//  - MPEG-TS: the sync byte 0x47 at 0 and every 188 bytes, over 3 packets, or over all of a
//    shorter body made of whole packets;
//  - FLV: "FLV" and version 1;
//  - fragmented MP4: a first box of a type that starts one (ftyp, styp, moof, sidx, moov,
//    emsg) with a size and contents that fit the type;
//  - AAC ADTS, after an optional ID3 tag (as HLS audio segments carry): a frame header with
//    the 12-bit sync, layer 0, a sampling frequency that exists and a frame length that
//    holds the header, and the next frame's sync where the bytes reach it.
Recognition recognise_media(std::string_view head, bool complete);

}  // namespace strevo
