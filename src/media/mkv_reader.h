// Reads a Matroska or WebM stream fed in pieces of any size, element by element: the picture
// size of the first video track (the parameter sets of its CodecPrivate for H.264 and H.265,
// else PixelWidth and PixelHeight less their cropping), and the media time of its blocks: the
// cluster's Timecode plus each block's own, in units of the TimecodeScale, a block counting
// once its bytes have all arrived, its end from its BlockDuration or its track's
// DefaultDuration where given. A Segment or a Cluster of unknown size (a live stream's) ends
// where an element comes that it cannot hold.
// Keeps the head of one element (at most max_kept_element_bytes), the open elements (at most
// max_depth) and the tracks' default durations (at most max_tracks); every other byte is
// passed over as it streams by.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "media/byte_steps.h"
#include "media/picture_size.h"

namespace strevo {

class MkvReader {
  public:
    // A CodecPrivate of parameter sets holds a few hundred bytes.
    static constexpr std::size_t max_kept_element_bytes = 64 * 1024;
    static constexpr std::size_t max_depth = 8;
    static constexpr std::size_t max_tracks = 16;

    void feed(std::string_view bytes);
    // The stream ended: an element cut short is read as far as it goes (a block cut short
    // does not count).
    void finish();

    std::optional<PictureSize> picture_size() const { return picture_size_; }
    // From the earliest block's time to the latest block's end.
    std::optional<std::chrono::microseconds> media_time() const;

  private:
    enum class Step { id, size, body, done };
    struct OpenElement {
        std::uint32_t id = 0;
        std::optional<std::uint64_t> end;  // none: of unknown size
    };
    struct TrackEntry {
        std::uint64_t number = 0;
        std::uint64_t type = 0;
        std::uint64_t default_duration = 0;  // nanoseconds
        std::string codec_id;
        std::string codec_private;
        std::uint64_t pixel_width = 0, pixel_height = 0;
        std::uint64_t crop[4] = {};  // bottom, top, left, right
    };
    struct Block {
        std::uint64_t track = 0;
        std::int64_t time = 0;  // in the TimecodeScale's units
        std::uint64_t frames = 1;
        std::optional<std::uint64_t> duration;  // BlockDuration, in the same units
    };

    void take_step();
    void read_header();
    void open_element(std::uint32_t id, std::optional<std::uint64_t> end);
    void close_ended_elements();
    void close(const OpenElement& element);
    void read_element(std::uint32_t id, std::string_view data);
    void read_block(std::string_view head);
    void count_block(const Block& block);
    void end_track_entry();

    Step step_ = Step::id;
    ByteSteps steps_{.wanted = 1};
    std::uint64_t element_start_ = 0;
    std::uint32_t id_ = 0;  // of the element whose header or data is read
    std::uint64_t after_data_ = 0;
    std::vector<OpenElement> open_;
    std::uint64_t timecode_scale_ = 1'000'000;  // nanoseconds
    std::uint64_t cluster_time_ = 0;
    std::optional<TrackEntry> entry_;  // the TrackEntry being read
    std::vector<std::pair<std::uint64_t, std::uint64_t>> default_durations_;  // by track number
    std::optional<Block> block_;  // read, waiting for its bytes (and a BlockGroup's duration)
    std::optional<std::uint64_t> group_duration_;  // the open BlockGroup's BlockDuration
    std::optional<double> earliest_, latest_;      // nanoseconds
    std::optional<PictureSize> picture_size_;
};

}  // namespace strevo
