// Reads an FLV stream fed in pieces of any size, tag by tag, up to the picture size of its
// video: the first sequence parameter set of an AVC (codec id 7) or HEVC (codec id 12, as
// Chinese CDNs send it) sequence header, or of an enhanced FLV sequence start (FourCC avc1 or
// hvc1); and, apart from it, what the first onMetaData says. The time stamps of its audio and
// video tags give the media time it carries. Keeps the head of one tag, at most
// max_kept_tag_bytes; every other byte is passed over as it streams by.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "media/picture_size.h"
#include "media/time_stamps.h"

namespace strevo {

class FlvReader {
  public:
    // A sequence header holds a few hundred bytes; a tag of metadata with an index of its
    // key frames can run to many kilobytes, but the index comes after the picture's size.
    static constexpr std::size_t max_kept_tag_bytes = 64 * 1024;

    void feed(std::string_view bytes);
    // The stream ended: a tag cut short is read as far as it goes.
    void finish();

    std::optional<PictureSize> stream_picture_size() const { return stream_size_; }
    std::optional<PictureSize> metadata_picture_size() const { return metadata_size_; }
    // Whether the header says there is video, and its size has not come yet.
    bool awaits_picture() const { return has_video_ && !stream_size_; }
    std::optional<std::chrono::microseconds> media_time() const { return clock_.span(); }

  private:
    enum class Step { file_header, tag_header, tag_body, done };

    void take_step();
    void read_file_header();
    void read_tag_header();
    void read_tag_body();

    Step step_ = Step::file_header;
    std::string pending_;           // the bytes the step reads
    std::size_t wanted_ = 9;        // how many it reads
    std::uint64_t passing_ = 0;     // bytes to pass over before it
    std::uint64_t after_body_ = 0;  // bytes to pass over after a tag's kept head
    std::uint8_t tag_type_ = 0;
    std::optional<PictureSize> stream_size_;
    std::optional<PictureSize> metadata_size_;
    bool has_video_ = false;
    TimeStampSpan clock_{1000, 32};  // milliseconds
};

}  // namespace strevo
