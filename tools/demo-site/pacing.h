// How the demo's streams keep time: the endless ones run a few seconds ahead of the clock,
// and the segments of a crowded server trickle.
#pragma once

#include <chrono>
#include <cstdint>

#include "media.h"

namespace strevo::demo {

// A live stream sends this much ahead of real time at once, as a server on air fills a
// new player's buffer, then keeps pace with the clock.
inline constexpr std::chrono::seconds head_start = programme_length;

// When an endless stream sends its piece `piece` (a segment's length of programme each),
// from the moment it was opened: every piece that begins within the head start at once
// (zero or less), each later one when the clock reaches its beginning less the head start.
constexpr std::chrono::steady_clock::duration piece_due(std::int64_t piece) {
    return segment_length * piece - head_start;
}

// A crowded server sends its segments at a quarter of the rate its master playlist states,
// a step's worth at a time: a player falls behind, and a first byte still comes at once.
inline constexpr std::int64_t trickle_share = 4;
inline constexpr std::chrono::milliseconds trickle_step{100};

constexpr std::int64_t trickled_rate(Programme programme) {
    return facts(programme).bandwidth / 8 / trickle_share;  // bytes a second
}

// How many bytes of a trickled answer are sent `since_start` after it began: the first
// step's at once, one step's more at the start of each step after.
constexpr std::int64_t trickled_bytes_due(std::chrono::steady_clock::duration since_start,
                                          std::int64_t bytes_per_second) {
    const std::int64_t steps = since_start / trickle_step + 1;
    return steps * bytes_per_second * trickle_step.count() / 1000;
}

}  // namespace strevo::demo
