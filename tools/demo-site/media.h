// The demo's live streams: a six-second test picture with a tone at three sizes, built into
// the program, played as streams that never end. Each repetition carries on the time stamps
// of the one before, so a player sees one continuous programme rather than a clip that
// jumps back.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace strevo::demo {

// The HLS segments are two seconds each; joined in order they are the plain TS stream.
constexpr int media_segments = 3;
constexpr std::chrono::seconds segment_length{2};
constexpr std::chrono::seconds programme_length = segment_length * media_segments;

struct Resolution {
    int width = 0;
    int height = 0;
    friend bool operator==(const Resolution&, const Resolution&) = default;
};

// The programme at three sizes. The two smaller ones are coded a little taller than they
// are shown (a whole number of 16-pixel rows, the rest cropped away); the largest has a
// constant bit rate of its own, so that a few seconds of it are over half a megabyte.
enum class Programme { p180, p360, p720 };
inline constexpr std::array programmes = {Programme::p180, Programme::p360, Programme::p720};

struct ProgrammeFacts {
    std::string_view name;  // its folder beside a master playlist
    Resolution picture;     // as it is shown
    // Bits a second, as a master playlist states it: at least what any segment carries.
    std::int64_t bandwidth = 0;
};

constexpr ProgrammeFacts facts(Programme programme) {
    switch (programme) {
        case Programme::p180:
            return {"180p", {320, 180}, 150'000};
        case Programme::p360:
            return {"360p", {640, 360}, 200'000};
        case Programme::p720:
            return {"720p", {1280, 720}, 1'000'000};
    }
    return {};
}

// What each kind of live stream plays: the plain live playlists (the relay's too) the
// smallest picture, the endless Flash video and TS streams the largest, whose head start is
// then over half a megabyte. Master playlists offer all three.
inline constexpr Programme live_playlist_programme = Programme::p180;
inline constexpr Programme endless_programme = Programme::p720;

// MPEG-TS segment `sequence` of the endless programme at that size: file sequence % 3, its
// time stamps moved on by the programme's length for each full repetition before it.
std::string ts_segment(Programme programme, std::int64_t sequence);

// Piece `piece` of the endless Flash video stream (of the largest picture), a segment's
// length of programme like a TS segment: the tags of those seconds of the file, the first
// piece after the file header and metadata, the pieces of a later repetition with their
// tags' times moved on.
std::string flv_piece(std::int64_t piece);

// A live HLS playlist whose window of three segments starts at `first_sequence`; segment
// addresses are "<sequence>.ts" beside the playlist, followed by `segment_query` (such as
// "?token=…"). It has no end, like a channel on air.
std::string live_playlist(std::int64_t first_sequence, std::string_view segment_query = {});

// A master playlist of the three pictures, each a live playlist at "<name>/index.m3u8"
// beside it, with its BANDWIDTH and RESOLUTION. They are not listed in order of rate, as
// many sites list them: the default first.
std::string master_playlist();

// The picture named like a master playlist's folder ("720p"), if there is one.
std::optional<Programme> programme_named(std::string_view name);

}  // namespace strevo::demo
