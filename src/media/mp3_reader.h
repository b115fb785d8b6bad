// Reads MPEG audio (MP3, and layers I and II) fed in pieces of any size, frame by frame
// after an optional ID3 tag: the media time is the count of its frames times their samples
// over the sampling frequency, a frame counting once its bytes have all arrived. The first
// frame's header fixes the stream (version, layer, sampling frequency); bytes that do not
// start a frame of it are passed over one by one until one does. A first frame that holds a
// Xing, Info or VBRI header (an encoder's summary, no sound) does not count.
// Keeps the head of one frame and no more.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace strevo {

class Mp3Reader {
  public:
    void feed(std::string_view bytes);
    void finish();

    std::optional<std::chrono::microseconds> media_time() const;

  private:
    enum class Step { start, tag, frame_header, first_frame, done };

    void take_step();
    void read_frame_header();
    void read_first_frame();

    Step step_ = Step::start;
    std::string pending_;
    std::size_t wanted_ = 3;
    std::uint64_t passing_ = 0;
    bool frame_passing_ = false;  // the bytes passed over are a frame's, counted at their end
    std::size_t frame_length_ = 0;
    std::uint32_t stream_bits_ = 0;
    std::uint32_t samples_ = 0;
    std::uint32_t sample_rate_ = 0;
    std::uint64_t frames_ = 0;
};

}  // namespace strevo
