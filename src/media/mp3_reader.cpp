/*
 * Reads MPEG audio through a small state machine: Step::start looks for an ID3 tag, Step::tag
 * passes over its body, and frame headers are then read four bytes at a time. The rest of each
 * matching frame passes through passing_ and counts once its last byte has gone by. The first
 * frame fixes stream_bits_ and is read further, up to summary_bytes, to tell whether it is an
 * encoder's summary.
 */
#include "media/mp3_reader.h"

#include <algorithm>

#include "media/byte_order.h"
#include "media/mpeg_audio.h"

namespace strevo {
namespace {

constexpr std::size_t tag_header_bytes = 10;
constexpr std::size_t frame_header_bytes = 4;
// Far enough into a first frame to hold the "Xing", "Info" or "VBRI" of a summary frame.
constexpr std::size_t summary_bytes = 48;

bool is_summary(std::string_view frame, const MpegAudioFrame& read) {
    // A clear protection bit means a 2-byte CRC follows the header. Example: MPEG-1 stereo with no
    // CRC puts Xing or Info at 4 + 32 = 36.
    const bool crc = (byte_at(frame, 1) & 1) == 0;
    const std::size_t side_info = read.mpeg1 ? (read.mono ? 17 : 32) : (read.mono ? 9 : 17);
    const std::size_t xing = frame_header_bytes + (crc ? 2 : 0) + side_info;
    // An offset past the kept bytes gives a short or empty string, which matches nothing.
    const auto at = [&](std::size_t offset) {
        return frame.substr(std::min(offset, frame.size()), 4);
    };
    return at(xing) == "Xing" || at(xing) == "Info" || at(36) == "VBRI";
}

}  // namespace

void Mp3Reader::feed(std::string_view bytes) {
    while (!bytes.empty() && step_ != Step::done) {
        if (passing_ > 0) {
            const auto passed =
                static_cast<std::size_t>(std::min<std::uint64_t>(passing_, bytes.size()));
            passing_ -= passed;
            bytes.remove_prefix(passed);
            // A frame counts only when its last byte has been passed.
            if (passing_ == 0 && frame_passing_) {
                ++frames_;
                frame_passing_ = false;
            }
            continue;
        }
        const std::size_t take = std::min(wanted_ - pending_.size(), bytes.size());
        pending_.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        if (pending_.size() == wanted_) take_step();
    }
}

void Mp3Reader::finish() {
    // A frame still being passed over is never counted.
    step_ = Step::done;
}

std::optional<std::chrono::microseconds> Mp3Reader::media_time() const {
    if (frames_ == 0) return std::nullopt;
    // Seconds and the rest are worked out apart, so the sample count is never multiplied by
    // 1,000,000. Example: 115,200 samples at 44,100 Hz give 2 s plus 27,000 × 1,000,000 / 44,100 =
    // 612,244 µs.
    const std::uint64_t samples = frames_ * samples_;
    return std::chrono::microseconds(static_cast<std::int64_t>(
        samples / sample_rate_ * 1'000'000 + samples % sample_rate_ * 1'000'000 / sample_rate_));
}

void Mp3Reader::take_step() {
    switch (step_) {
        case Step::start:
            if (pending_ == "ID3") {
                step_ = Step::tag;
                wanted_ = tag_header_bytes;
                return;
            }
            // Three bytes that are not "ID3" stay in pending_ as the start of a frame header.
            step_ = Step::frame_header;
            wanted_ = frame_header_bytes;
            return;
        case Step::tag: {
            std::uint64_t size = 0;
            bool syncsafe = true;
            // The size is four 7-bit bytes with their high bits clear. Example: 00 00 02 01 gives
            // 2 << 7 | 1 = 257.
            for (std::size_t i = 6; i < 10; ++i) {
                syncsafe = syncsafe && (byte_at(pending_, i) & 0x80) == 0;
                size = size << 7 | (byte_at(pending_, i) & 0x7F);
            }
            step_ = Step::frame_header;
            wanted_ = frame_header_bytes;
            if (!syncsafe) {  // not a tag after all: its bytes are looked through for a frame
                // The last three bytes are kept so a frame header starting among them is still
                // found.
                pending_.erase(0, pending_.size() - (frame_header_bytes - 1));
                return;
            }
            const bool footer = (byte_at(pending_, 5) & 0x10) != 0;
            // The footer bit adds a 10-byte footer after the tag's body.
            passing_ = size + (footer ? tag_header_bytes : 0);
            pending_.clear();
            return;
        }
        case Step::frame_header:
            return read_frame_header();
        case Step::first_frame:
            return read_first_frame();
        case Step::done:
            return;
    }
}

void Mp3Reader::read_frame_header() {
    const auto frame = mpeg_audio_frame(pending_);
    if (!frame || (stream_bits_ != 0 && frame->stream_bits != stream_bits_)) {
        pending_.erase(0, 1);  // not a frame of the stream: look one byte further
        return;
    }
    frame_length_ = frame->length;
    if (stream_bits_ == 0) {
        stream_bits_ = frame->stream_bits;
        samples_ = frame->samples;
        sample_rate_ = frame->sample_rate;
        step_ = Step::first_frame;
        // The first frame's head is kept to look for a summary; a frame shorter than summary_bytes
        // is kept whole.
        wanted_ = std::min(frame_length_, summary_bytes);
        return;
    }
    passing_ = frame_length_ - frame_header_bytes;
    frame_passing_ = true;
    pending_.clear();
}

void Mp3Reader::read_first_frame() {
    const auto frame = mpeg_audio_frame(pending_);
    const bool summary = frame && frame->layer == 3 && is_summary(pending_, *frame);
    // A frame kept whole leaves nothing to pass and counts at once; otherwise it counts when its
    // rest has passed. A summary frame is passed over without counting.
    passing_ = frame_length_ - pending_.size();
    frames_ += !summary && passing_ == 0 ? 1 : 0;
    frame_passing_ = !summary && passing_ > 0;
    pending_.clear();
    step_ = Step::frame_header;
    wanted_ = frame_header_bytes;
}

}  // namespace strevo
