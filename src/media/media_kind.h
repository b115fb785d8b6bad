// What the first bytes of a response body say it is, decided as soon as they allow and
// never from fewer bytes than the rule needs.
#pragma once

#include <cstddef>
#include <string_view>

namespace strevo {

// mp4: an ISO media file that is not fragmented (its moov first, or its media first).
enum class MediaKind { undecided, not_media, mpeg_ts, flv, fmp4, adts, mp4, mkv, mp3 };

struct Recognition {
    MediaKind kind = MediaKind::undecided;
    // While undecided: how many bytes from the start the rules need to decide.
    std::size_t wanted_bytes = 0;
};

// The most bytes a decision ever needs (an ID3 tag before the first two audio frames, an MP4's
// first boxes).
inline constexpr std::size_t max_recognition_bytes = 64 * 1024;

// head: the body's first bytes. complete: the body holds no more than these; then the
// answer is never undecided.
//  - MPEG-TS: the sync byte 0x47 at 0 and every 188 bytes, over 3 packets, or over all of a
//    shorter body made of whole packets;
//  - FLV: "FLV" and version 1;
//  - MP4: a first box of a type that starts one (ftyp, styp, moof, sidx, moov, emsg) with a
//    size and contents that fit the type. A segment's first box (styp, moof, sidx, emsg) is
//    fragmented MP4; after an ftyp or a moov the boxes are walked: an mvex in the moov or a
//    moof is fragmented MP4, a moov that ends without an mvex, an mdat, or boxes that run
//    past the bytes a decision reads (a plain file's sample tables) are MP4;
//  - Matroska and WebM: the EBML header, read whole (at most 4 KB), of doc type "matroska"
//    or "webm" (or none, which means matroska);
//  - AAC ADTS, after an optional ID3 tag (as HLS audio segments carry): a frame header with
//    the 12-bit sync, layer 0, a sampling frequency that exists and a frame length that
//    holds the header, and the next frame's sync where the bytes reach it;
//  - MPEG audio (MP3), after an optional ID3 tag: a frame header of layer I, II or III whose
//    length it says, and the next frame's header of the same stream where the bytes reach
//    it; an ID3 tag too long for the frames after it to be read is taken for MP3's.
Recognition recognise_media(std::string_view head, bool complete);

}  // namespace strevo
