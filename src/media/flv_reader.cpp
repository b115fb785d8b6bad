/*
 * Walks an FLV stream tag by tag as bytes arrive: feed skips passing_ bytes or gathers wanted_
 * bytes into pending_, and take_step hands each gathered run to the current step's reader, which
 * sets the next. Audio and video tag headers feed the clock; a video or script tag's body is kept,
 * up to max_kept_tag_bytes, only while its picture size is unknown, and every other body is passed
 * over.
 */
#include "media/flv_reader.h"

#include <algorithm>

#include "media/byte_cursor.h"
#include "media/decoder_config.h"
#include "media/flv_metadata.h"

namespace strevo {
namespace {

constexpr std::size_t file_header_bytes = 9;
constexpr std::size_t tag_header_bytes = 11;
constexpr std::size_t previous_tag_size_bytes = 4;
constexpr std::uint8_t tag_audio = 8, tag_video = 9, tag_script = 18;
constexpr std::uint8_t header_has_video = 0x01;
constexpr std::uint32_t codec_avc = 7, codec_hevc = 12;
constexpr std::uint32_t sequence_header = 0;  // AVCPacketType, and enhanced PacketType

std::optional<PictureSize> video_tag_picture_size(std::string_view body) {
    ByteCursor in(body);
    const std::uint32_t first = in.u8();
    // In the enhanced form the low nibble is the packet type and a four-byte FourCC follows; a
    // body too short for it leaves fourcc empty, which matches neither name.
    if ((first & 0x80) != 0) {  // IsExHeader: the enhanced form, with a FourCC
        const auto fourcc = in.take(4);
        if ((first & 0x0F) != sequence_header) return std::nullopt;
        if (fourcc == "avc1") return avc_config_picture_size(in.rest());
        if (fourcc == "hvc1") return hevc_config_picture_size(in.rest());
        return std::nullopt;
    }
    const std::uint32_t codec = first & 0x0F;
    if (codec != codec_avc && codec != codec_hevc) return std::nullopt;
    // A body cut before this byte reads 0 here, but the skip below then fails and nothing is
    // returned.
    if (in.u8() != sequence_header) return std::nullopt;
    in.skip(3);  // composition time
    if (in.failed()) return std::nullopt;
    return codec == codec_avc ? avc_config_picture_size(in.rest())
                              : hevc_config_picture_size(in.rest());
}

}  // namespace

void FlvReader::feed(std::string_view bytes) {
    while (!bytes.empty() && step_ != Step::done) {
        if (passing_ > 0) {
            const auto passed =
                static_cast<std::size_t>(std::min<std::uint64_t>(passing_, bytes.size()));
            passing_ -= passed;
            bytes.remove_prefix(passed);
            continue;
        }
        const std::size_t take = std::min(wanted_ - pending_.size(), bytes.size());
        pending_.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        if (pending_.size() == wanted_) take_step();
    }
    // A tag with an empty body needs no byte of it.
    if (step_ == Step::tag_body && wanted_ == 0 && passing_ == 0) take_step();
}

void FlvReader::finish() {
    // A tag cut short is read from only the bytes gathered so far.
    if (step_ == Step::tag_body && passing_ == 0) read_tag_body();
    step_ = Step::done;
}

void FlvReader::take_step() {
    switch (step_) {
        case Step::file_header:
            read_file_header();
            break;
        case Step::tag_header:
            read_tag_header();
            break;
        case Step::tag_body:
            read_tag_body();
            break;
        case Step::done:
            break;
    }
    pending_.clear();
}

void FlvReader::read_file_header() {
    if (!pending_.starts_with("FLV")) {
        step_ = Step::done;
        return;
    }
    has_video_ = (byte_at(pending_, 4) & header_has_video) != 0;
    // The tags start where the header says, after the size of a tag that is not there.
    const std::uint32_t data_offset = be32(pending_, 5);
    // An offset of 9 passes over just the four bytes of PreviousTagSize0; an offset below 9 is
    // taken as 9.
    passing_ = (data_offset > file_header_bytes ? data_offset - file_header_bytes : 0) +
               previous_tag_size_bytes;
    step_ = Step::tag_header;
    wanted_ = tag_header_bytes;
}

void FlvReader::read_tag_header() {
    const std::uint8_t flags = byte_at(pending_, 0);
    const std::uint32_t size = be24(pending_, 1);
    tag_type_ = flags & 0x1F;
    if (tag_type_ == tag_audio || tag_type_ == tag_video) {
        // Bytes 4 to 6 are the low 24 bits and byte 7 the high 8: 00 01 F4 01 gives 16777216 + 500
        // = 16777716 ms.
        clock_.add(be24(pending_, 4) | std::uint32_t{byte_at(pending_, 7)} << 24);
        if (tag_type_ == tag_video) has_video_ = true;
    }
    const bool encrypted = (flags & 0x20) != 0;
    // Bit 0x20 of the flags marks a filtered body, which is always passed over, as is a video or
    // script tag once its size is known.
    const bool wanted = !encrypted && ((tag_type_ == tag_video && !stream_size_) ||
                                       (tag_type_ == tag_script && !metadata_size_));
    if (!wanted) {
        passing_ = std::uint64_t{size} + previous_tag_size_bytes;
        return;
    }
    wanted_ = std::min<std::size_t>(size, max_kept_tag_bytes);
    pending_.reserve(wanted_);  // once, rather than twice the bytes as the string grows
    // A body of 100000 bytes keeps 65536 and then passes over 34464 + 4 = 34468 bytes.
    after_body_ = size - wanted_ + previous_tag_size_bytes;
    step_ = Step::tag_body;
}

void FlvReader::read_tag_body() {
    if (tag_type_ == tag_video && !stream_size_) stream_size_ = video_tag_picture_size(pending_);
    if (tag_type_ == tag_script && !metadata_size_)
        metadata_size_ = flv_metadata_picture_size(pending_);
    // Once the stream has said its size, only the tags' time stamps count.
    step_ = Step::tag_header;
    wanted_ = tag_header_bytes;
    // passing_ stayed 0 while the body was gathered; this starts the skip of the rest of the body
    // and the previous-tag size.
    passing_ = after_body_;
}

}  // namespace strevo
