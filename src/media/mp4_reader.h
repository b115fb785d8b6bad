// Reads an ISO media file (MP4, fragmented or plain) fed in pieces of any size, box by box:
// the picture size from the first video sample entry's decoder record (avcC for avc1/avc3,
// hvcC for hvc1/hev1), and the media time of the samples, each counting once its bytes have
// all arrived: in fragments, each track fragment's samples (their durations and sizes in
// trun, or the defaults of tfhd and trex) placed from tfdt on; in a plain file, the samples
// of the moov's sample tables (stts, stsz, stsc and stco or co64; their first
// max_kept_table_bytes each, far more samples than a read of the file's start reaches). The time is
// the first video track's (the first track's where none is video), in the timescale of its mdhd; a
// fragment read without its moov (a segment without its init section) has none. Keeps the head of
// one box (at most max_kept_box_bytes), the moov's tracks (at most max_tracks) and the samples
// whose bytes are still to come (at most max_pending_samples); every other byte is passed over as
// it streams by.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "media/byte_steps.h"
#include "media/picture_size.h"

namespace strevo {

class Mp4Reader {
  public:
    // A sample description or a track run of a few thousand samples holds far less.
    static constexpr std::size_t max_kept_box_bytes = 64 * 1024;
    static constexpr std::size_t max_kept_table_bytes = 16 * 1024;
    static constexpr std::size_t max_tracks = 16;
    static constexpr std::size_t max_pending_samples = 4096;
    static constexpr std::size_t max_depth = 8;

    void feed(std::string_view bytes);
    // The stream ended: a box cut short is read as far as it goes.
    void finish();

    std::optional<PictureSize> picture_size() const { return picture_size_; }
    // From the decode time of the first sample whose bytes arrived to the end of the last.
    std::optional<std::chrono::microseconds> media_time() const;

  private:
    enum class Step { box_header, box_body, done };
    struct Track {
        std::uint32_t id = 0;
        std::uint32_t timescale = 0;
        bool video = false;
        std::uint32_t default_duration = 0;  // trex's
        std::uint32_t default_size = 0;
        std::uint64_t next_time = 0;  // after the last sample placed
    };
    struct OpenBox {
        std::string type;
        std::uint64_t end = 0;
    };
    struct Sample {
        std::uint64_t end_position = 0;  // of its bytes, from the stream's first
        std::uint64_t start = 0;         // decode times, in the track's timescale
        std::uint64_t end = 0;
    };
    // A track's sample tables, as far as they are kept.
    struct SampleTables {
        std::uint32_t track_id = 0;
        std::string durations, sizes, chunks, chunk_offsets;  // stts, stsz, stsc, stco/co64
        bool long_offsets = false;                            // co64
    };
    // What a track fragment's tfhd and tfdt said.
    struct Fragment {
        std::uint32_t track_id = 0;
        std::uint64_t base = 0;  // where its data offsets count from
        std::optional<std::uint32_t> default_duration;
        std::optional<std::uint32_t> default_size;
        std::optional<std::uint64_t> decode_time;
        std::uint64_t next_data = 0;  // after the last run's bytes
    };

    void take_step();
    void read_box_header();
    void open_box(std::string_view type, std::uint64_t end);
    void close_ended_boxes();
    void read_box(std::string_view type, std::string_view body);
    void read_sample_description(std::string_view body);
    void end_track();
    void place_table_samples(const SampleTables& tables);
    void read_track_extends(std::string_view body);
    void read_fragment_header(std::string_view body);
    void read_track_run(std::string_view body);
    void arrive();
    Track* track_of(std::uint32_t id);
    std::uint64_t parent_end() const;

    Step step_ = Step::box_header;
    ByteSteps steps_{.wanted = 8};
    std::uint64_t box_start_ = 0;   // of the box whose header or body is read
    std::uint64_t after_body_ = 0;  // bytes of the box after its kept head
    std::string body_type_;
    std::vector<OpenBox> open_;  // the containers the next box is in
    std::vector<Track> tracks_;
    std::optional<Track> trak_;                 // the moov's track being read
    std::optional<Track> timed_;                // chosen when the first moov ends
    SampleTables trak_tables_;                  // the track's being read
    std::optional<SampleTables> timed_tables_;  // of the track that will be timed
    std::uint64_t moof_start_ = 0;
    bool first_fragment_in_moof_ = true;
    std::uint64_t previous_fragment_end_ = 0;
    Fragment fragment_;
    std::deque<Sample> to_arrive_;
    std::optional<std::uint64_t> earliest_, latest_;
    std::optional<PictureSize> picture_size_;
};

}  // namespace strevo
