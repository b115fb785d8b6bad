// The demo's live streams: a six-second test picture with a tone, built into the program,
// played as streams that never end. Each repetition carries on the time stamps of the one
// before, so a player sees one continuous programme rather than a clip that jumps back.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace strevo::demo {

// The HLS segments are two seconds each; joined in order they are the plain TS stream.
constexpr int media_segments = 3;
constexpr std::chrono::seconds segment_length{2};
constexpr std::chrono::seconds programme_length = segment_length * media_segments;

// MPEG-TS segment `sequence` of the endless programme: file sequence % 3, its time stamps
// moved on by the programme's length for each full repetition before it.
std::string ts_segment(std::int64_t sequence);

// The Flash video file for repetition `repetition` of the endless stream: the first one
// whole, the later ones without the file header and metadata and with their tags' times
// moved on.
std::string flv_repetition(std::int64_t repetition);

// A live HLS playlist whose window of three segments starts at `first_sequence`; segment
// addresses are "<sequence>.ts" beside the playlist. It has no end, like a channel on air.
std::string live_playlist(std::int64_t first_sequence);

}  // namespace strevo::demo
