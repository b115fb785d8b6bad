// Reads an AAC stream in ADTS frames (after the ID3 tag HLS audio segments start with), fed
// in pieces of any size, for the media time it carries: each frame holds 1024 samples a raw
// data block at the rate its header says. Keeps one frame header; the frames' bodies are
// passed over. A header that does not read as one ends the count: what follows is not
// trusted to be frames.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace strevo {

class AdtsReader {
  public:
    void feed(std::string_view bytes);
    // Every frame whose header was read, each with its whole duration; none before one.
    std::optional<std::chrono::microseconds> media_time() const;

  private:
    enum class Step { start, id3_header, frame_header, done };
    void take_step();

    Step step_ = Step::start;
    std::string pending_;
    std::size_t wanted_ = 3;
    std::uint64_t passing_ = 0;
    std::uint64_t frames_ = 0;
    std::int64_t nanoseconds_ = 0;
};

}  // namespace strevo
