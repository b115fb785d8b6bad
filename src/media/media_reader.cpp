/*
 * Recognises a response body's kind from its first bytes, then streams the body to the one reader
 * for that kind and answers picture size and media time from that reader. feed buffers bytes in
 * head_ until decide settles the kind. decide then replays head_, and for fragmented MP4 a stored
 * init section before it, into the chosen reader, and later bytes pass straight through read.
 * finish settles a still-undecided kind from what came and closes the readers.
 */
#include "media/media_reader.h"

#include <algorithm>

namespace strevo {

void MediaReader::feed_init_section(std::string_view bytes) {
    // Kept only before any body byte and before finish; a later call replaces an earlier section.
    if (bytes_fed_ == 0 && !finished_) init_section_.assign(bytes);
}

void MediaReader::feed(std::string_view bytes) {
    if (finished_) return;
    bytes_fed_ += bytes.size();
    while (kind_ == MediaKind::undecided && !bytes.empty()) {
        // Takes no more than wanted_, so decide runs on exactly the bytes the last recognition
        // asked for. decide keeps wanted_ above head_.size(), so the subtraction stays positive.
        const std::size_t take = std::min(wanted_ - head_.size(), bytes.size());
        head_.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        if (head_.size() >= wanted_) decide(false);
    }
    // Bytes left after the decision go to the chosen reader; while the kind is undecided none are
    // left.
    read(bytes);
}

void MediaReader::finish() {
    if (finished_) return;
    finished_ = true;
    // With complete set, recognise_media never returns undecided, so the kind is settled from here
    // on.
    if (kind_ == MediaKind::undecided) decide(true);
    ts_.finish();
    flv_.finish();
    mp4_.finish();
    mkv_.finish();
    mp3_.finish();
    // The sync byte every 188 bytes alone is no transport stream.
    if (kind_ == MediaKind::mpeg_ts && !ts_.structure_read()) kind_ = MediaKind::not_media;
}

std::optional<PictureSize> MediaReader::stream_picture_size() const {
    if (kind_ == MediaKind::mpeg_ts) return ts_.picture_size();
    if (kind_ == MediaKind::flv) return flv_.stream_picture_size();
    if (kind_ == MediaKind::fmp4 || kind_ == MediaKind::mp4) return mp4_.picture_size();
    if (kind_ == MediaKind::mkv) return mkv_.picture_size();
    return std::nullopt;
}

std::optional<PictureSize> MediaReader::metadata_picture_size() const {
    return kind_ == MediaKind::flv ? flv_.metadata_picture_size() : std::nullopt;
}

std::optional<std::chrono::microseconds> MediaReader::media_time() const {
    switch (kind_) {
        case MediaKind::mpeg_ts:
            return ts_.media_time();
        case MediaKind::flv:
            return flv_.media_time();
        case MediaKind::adts:
            return adts_.media_time();
        case MediaKind::fmp4:
        case MediaKind::mp4:
            return mp4_.media_time();
        case MediaKind::mkv:
            return mkv_.media_time();
        case MediaKind::mp3:
            return mp3_.media_time();
        default:
            return std::nullopt;
    }
}

// MP4 and Matroska say the size in their headers (the moov, the init section before
// fragments, the Tracks), which come before the media they describe: reading further
// would not bring it. A plain file whose moov comes last would need all of it.
bool MediaReader::awaits_picture() const {
    if (kind_ == MediaKind::mpeg_ts) return !ts_.picture_size() && !ts_.lost_sync() && ts_.video_expected();
    if (kind_ == MediaKind::flv) return flv_.awaits_picture();
    return false;
}

void MediaReader::decide(bool complete) {
    const Recognition recognition = recognise_media(head_, complete);
    kind_ = recognition.kind;
    // At least one more byte is always asked for, so every later decide sees a longer head.
    wanted_ = std::max(recognition.wanted_bytes, head_.size() + 1);
    if (kind_ == MediaKind::undecided) {
        head_.reserve(wanted_);
        return;
    }
    // The init section goes first, so the MP4 reader sees the header before the fragments in
    // head_.
    if (kind_ == MediaKind::fmp4) read(init_section_);
    // Released whatever the kind, since after the decision only a fresh feed_init_section before
    // any body byte could use it.
    init_section_ = std::string();
    read(head_);
    head_ = std::string();  // its bytes are the readers' now
}

void MediaReader::read(std::string_view bytes) {
    if (bytes.empty()) return;
    if (kind_ == MediaKind::mpeg_ts) ts_.feed(bytes);
    if (kind_ == MediaKind::flv) flv_.feed(bytes);
    if (kind_ == MediaKind::adts) adts_.feed(bytes);
    if (kind_ == MediaKind::fmp4 || kind_ == MediaKind::mp4) mp4_.feed(bytes);
    if (kind_ == MediaKind::mkv) mkv_.feed(bytes);
    if (kind_ == MediaKind::mp3) mp3_.feed(bytes);
}

}  // namespace strevo
