// Reads the start of a stream's media as its bytes arrive: what kind of media it is, the media
// time it carries and, for MPEG-TS, FLV, MP4 (fragmented or plain) and Matroska, the picture
// size the video says. Any chunking of the same bytes gives the
// same answers, and the state it keeps is bounded whatever the bytes are (at most
// max_recognition_bytes before the kind is known, then a TS packet and table sections, or
// the head of one FLV tag, and one parameter set).
//
//   MediaReader reader;
//   reader.feed(chunk);  // as often as chunks arrive
//   reader.finish();     // when the body ended (or the reading stopped)
//   if (reader.kind() == MediaKind::mpeg_ts) use(reader.stream_picture_size());
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "media/adts_reader.h"
#include "media/flv_reader.h"
#include "media/media_kind.h"
#include "media/mkv_reader.h"
#include "media/mp3_reader.h"
#include "media/mp4_reader.h"
#include "media/picture_size.h"
#include "media/ts_reader.h"

namespace strevo {

class MediaReader {
  public:
    // The bytes that come before the stream's own, as an HLS init section (#EXT-X-MAP) comes
    // before its segments: read before a stream that is fragmented MP4, and not at all before
    // another (whose kind is its own either way). Given before the first feed().
    void feed_init_section(std::string_view bytes);
    // Bytes after finish() are not read.
    void feed(std::string_view bytes);
    // The body ended: decide what is still undecided; a kind is never undecided after it.
    void finish();

    MediaKind kind() const { return kind_; }
    // From the first sequence parameter set: in the TS video's PES, in FLV's AVC or HEVC
    // sequence header, in an MP4 sample entry's avcC or hvcC, or in Matroska's CodecPrivate
    // (else Matroska's PixelWidth and PixelHeight).
    std::optional<PictureSize> stream_picture_size() const;
    // FLV onMetaData's width and height.
    std::optional<PictureSize> metadata_picture_size() const;
    std::uint64_t bytes_fed() const { return bytes_fed_; }
    // The media time the bytes fed so far carry: from the earliest time stamp read to the
    // latest (plus the last frame's duration where the container gives it); none while no
    // time stamp could be read.
    std::optional<std::chrono::microseconds> media_time() const;
    // Whether the media may still say the picture's size: a TS or FLV stream with video (or
    // not yet known to have none) whose first parameter set has not come. Never MP4 or
    // Matroska, whose headers come before their media.
    bool awaits_picture() const;

  private:
    void decide(bool complete);
    void read(std::string_view bytes);

    MediaKind kind_ = MediaKind::undecided;
    std::string head_;  // the bytes before the kind is known
    std::string init_section_;
    std::size_t wanted_ = 1;
    std::uint64_t bytes_fed_ = 0;
    bool finished_ = false;
    TsReader ts_;
    FlvReader flv_;
    AdtsReader adts_;
    Mp4Reader mp4_;
    MkvReader mkv_;
    Mp3Reader mp3_;
};

}  // namespace strevo
