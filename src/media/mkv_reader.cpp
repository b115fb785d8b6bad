/*
 * Walks an EBML stream one element at a time through steps_: take_step reads an ID, then a size,
 * and read_header opens the element as a parent, keeps a prefix of its data in steps_.pending for
 * read_element, or passes its data over. Opened elements sit on open_ with their end position, and
 * once the stream position reaches that end, close hands a finished TrackEntry to end_track_entry
 * and a finished block to count_block. A Segment or Cluster of unknown size stays open until an
 * element arrives that holds() says it cannot contain. Any unreadable length or misfit sets
 * Step::done, after which no further byte is read.
 */
#include "media/mkv_reader.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "media/byte_cursor.h"
#include "media/decoder_config.h"
#include "media/ebml.h"

namespace strevo {
namespace {

// Element IDs, with their length markers as they are written.
constexpr std::uint32_t segment = 0x18538067, info = 0x1549A966, tracks = 0x1654AE6B,
                        track_entry = 0xAE, video = 0xE0, cluster = 0x1F43B675, block_group = 0xA0;
constexpr std::uint32_t timecode_scale = 0x2AD7B1, track_number = 0xD7, track_type = 0x83,
                        codec_id = 0x86, codec_private = 0x63A2, default_duration = 0x23E383,
                        pixel_width = 0xB0, pixel_height = 0xBA, crop_bottom = 0x54AA,
                        crop_top = 0x54BB, crop_left = 0x54CC, crop_right = 0x54DD,
                        cluster_timecode = 0xE7, simple_block = 0xA3, block = 0xA1,
                        block_duration = 0x9B;
// The TrackType value end_track_entry requires before it takes a picture size from an entry.
constexpr std::uint64_t video_track = 1;
// A block's head: its track number (up to 8 bytes), time code, flags and count of laced frames.
constexpr std::size_t block_head_bytes = 12;

// Elements whose children are read as they come, rather than their data being kept or passed over;
// blocks are also opened, but by read_header.
bool is_master(std::uint32_t id) {
    constexpr std::array<std::uint32_t, 7> masters = {segment, info,    tracks,     track_entry,
                                                      video,   cluster, block_group};
    return std::find(masters.begin(), masters.end(), id) != masters.end();
}

// Elements whose data read_element uses; any other element that is neither a parent nor a block is
// passed over without keeping a byte.
bool is_read(std::uint32_t id) {
    constexpr std::array<std::uint32_t, 14> read = {
        timecode_scale,   track_number, track_type,       codec_id,      codec_private,
        default_duration, pixel_width,  pixel_height,     crop_bottom,   crop_top,
        crop_left,        crop_right,   cluster_timecode, block_duration};
    return std::find(read.begin(), read.end(), id) != read.end();
}

// Whether a Segment or a Cluster of unknown size can hold an element: when it cannot, the
// element starts after its end.
bool holds(std::uint32_t parent, std::uint32_t child) {
    // Void and CRC elements may sit in either parent, so they never end one.
    constexpr std::uint32_t void_element = 0xEC, crc = 0xBF;
    if (child == void_element || child == crc) return true;
    // A Cluster of unknown size ends at the first element outside this list, such as the next
    // Cluster.
    if (parent == cluster) {
        constexpr std::array<std::uint32_t, 7> children = {
            cluster_timecode, 0x5854, 0xA7, 0xAB, simple_block, block_group, 0xAF};
        return std::find(children.begin(), children.end(), child) != children.end();
    }
    // A parent other than Segment or Cluster holds nothing here, but read_header only asks about
    // open elements without an end, and only those two may lack one.
    constexpr std::array<std::uint32_t, 8> children = {
        0x114D9B74, info, cluster, tracks, 0x1C53BB6B, 0x1941A469, 0x1043A770, 0x1254C367};
    return parent == segment &&
           std::find(children.begin(), children.end(), child) != children.end();
}

// Only these two codec IDs have their CodecPrivate read; any other returns none, leaving the pixel
// fields to end_track_entry.
std::optional<PictureSize> codec_private_picture_size(std::string_view codec,
                                                      std::string_view data) {
    if (codec == "V_MPEG4/ISO/AVC") return avc_config_picture_size(data);
    if (codec == "V_MPEGH/ISO/HEVC") return hevc_config_picture_size(data);
    return std::nullopt;
}

}  // namespace

// The middle callback closes ended elements whenever nothing is left to pass and the next ID is
// due, so an element ending in passed-over bytes closes as soon as they are gone. A zero-size
// element in Step::body never asks for a byte, so it is taken at once after the bytes run out
// instead of stalling the parse.
void MkvReader::feed(std::string_view bytes) {
    steps_.feed(
        bytes, [this] { return step_ == Step::done; },
        [this] {
            if (steps_.passing == 0 && step_ == Step::id) close_ended_elements();
        },
        [this] { take_step(); });
    // An element with no data needs no byte of it.
    if (step_ == Step::body && steps_.wanted == 0 && steps_.passing == 0) take_step();
}

void MkvReader::finish() {
    // A non-block element cut short is read from the prefix that arrived; a block is not counted,
    // and Step::done makes later feed calls do nothing.
    if (step_ == Step::body && steps_.passing == 0 && id_ != simple_block && id_ != block)
        read_element(id_, steps_.pending);
    steps_.pending.clear();
    step_ = Step::done;
}

std::optional<std::chrono::microseconds> MkvReader::media_time() const {
    // count_block sets earliest_ and latest_ together, so latest_ is set whenever earliest_ is.
    if (!earliest_) return std::nullopt;
    // Past a few thousand years the numbers are nonsense; they are kept from overflowing.
    const double span = std::min((*latest_ - *earliest_) / 1000.0, 1e17);
    // Example: blocks spanning 40,000,000 ns to 80,000,000 ns give 40,000 µs.
    return std::chrono::microseconds(static_cast<std::int64_t>(std::llround(span)));
}

void MkvReader::take_step() {
    switch (step_) {
        case Step::id: {
            // The first byte's leading zeros give the ID's length: Cluster's first byte 0x1F gives
            // 4, SimpleBlock's 0xA3 gives 1; an ID longer than 4 bytes cannot be placed.
            const std::size_t length = ebml_length(byte_at(steps_.pending, 0));
            if (length == 0 || length > 4) {
                step_ = Step::done;  // no element starts so: the stream is lost
                return;
            }
            // The rest of the ID is gathered before the size's first byte is asked for.
            if (steps_.pending.size() < length) {
                steps_.wanted = length;
                return;
            }
            step_ = Step::size;
            // The ID plus the size's first byte, whose marker gives the size's length.
            steps_.wanted = length + 1;
            return;
        }
        case Step::size: {
            const std::size_t id_length = ebml_length(byte_at(steps_.pending, 0));
            // Example: a Cluster ID of 4 bytes followed by 0x01 gives a size of 8 bytes, so 12
            // header bytes are waited for.
            const std::size_t length = ebml_length(byte_at(steps_.pending, id_length));
            // A zero byte has no marker bit, so no size can be read from it.
            if (length == 0) {
                step_ = Step::done;
                return;
            }
            if (steps_.pending.size() < id_length + length) {
                steps_.wanted = id_length + length;
                return;
            }
            read_header();
            break;
        }
        // The kept prefix is read; the rest of a longer element is passed over, and the next ID is
        // gathered from its first byte.
        case Step::body:
            read_element(id_, steps_.pending);
            steps_.pending.clear();
            step_ = Step::id;
            steps_.wanted = 1;
            steps_.passing = after_data_;
            break;
        case Step::done:
            return;
    }
    // Closing after each step lets an element whose data ended exactly here close before the next
    // header is placed inside it.
    if (step_ == Step::id && steps_.passing == 0) close_ended_elements();
}

void MkvReader::read_header() {
    // pending holds the whole header, so position less its size is where the element began.
    element_start_ = steps_.position - steps_.pending.size();
    const EbmlNumber id_number = ebml_number(steps_.pending, true);
    const EbmlNumber size = ebml_number(std::string_view(steps_.pending).substr(id_number.length), false);
    const std::uint64_t data_start = steps_.position;
    id_ = static_cast<std::uint32_t>(id_number.value);
    steps_.pending.clear();
    step_ = Step::id;
    steps_.wanted = 1;
    // Open elements of unknown size that cannot hold this ID end before it; an element with a
    // known end stops the loop, since it ends by position instead.
    while (!open_.empty() && !open_.back().end && !holds(open_.back().id, id_)) {
        const OpenElement ended = open_.back();
        open_.pop_back();
        close(ended);
    }
    std::optional<std::uint64_t> parent_end;
    // The nearest open element with a known end bounds this one; parents of unknown size are
    // looked through.
    for (auto it = open_.rbegin(); it != open_.rend() && !parent_end; ++it) parent_end = it->end;
    const bool may_be_unknown = id_ == segment || id_ == cluster;
    // Only Segment and Cluster may be of unknown size; for any other element the next one's start
    // could not be found.
    if (size.unknown && !may_be_unknown) {
        step_ = Step::done;
        return;
    }
    const std::optional<std::uint64_t> end =
        size.unknown ? std::nullopt : std::optional(data_start + size.value);
    // The first test keeps data_start + size from wrapping around; the second rejects a child
    // running past its parent's end.
    if (end && (size.value > UINT64_MAX - data_start || (parent_end && *end > *parent_end))) {
        step_ = Step::done;  // an element that does not fit: nothing after it can be placed
        return;
    }
    if (is_master(id_)) return open_element(id_, end);
    // A SimpleBlock or Block keeps its head for read_block and is put on open_, so
    // close_ended_elements sees when its last byte has passed.
    const bool is_block = id_ == simple_block || id_ == block;
    if (is_block) open_element(id_, end);  // counted when its bytes have all come
    if (!is_block && !is_read(id_)) {
        steps_.passing = size.value;
        return;
    }
    // Example: a 100,000-byte CodecPrivate keeps 65,536 bytes and passes the other 34,464 through
    // after_data_; a block keeps at most its 12-byte head.
    const std::uint64_t kept = is_block ? block_head_bytes : max_kept_element_bytes;
    steps_.wanted = static_cast<std::size_t>(std::min(size.value, kept));
    steps_.pending.reserve(steps_.wanted);
    after_data_ = size.value - steps_.wanted;
    step_ = Step::body;
}

void MkvReader::open_element(std::uint32_t id, std::optional<std::uint64_t> end) {
    // Past max_depth the nesting cannot be followed, so reading stops.
    if (open_.size() == max_depth) {
        step_ = Step::done;
        return;
    }
    open_.push_back({id, end});
    // A new TrackEntry starts empty, and a new BlockGroup clears the last block and duration so
    // one group's BlockDuration never reaches the next.
    if (id == track_entry) entry_ = TrackEntry{};
    if (id == block_group) {
        block_.reset();
        group_duration_.reset();
    }
}

void MkvReader::close_ended_elements() {
    // A child ends no later than its parent, so popping from the back closes ended elements inner
    // first; an element of unknown size stops the loop.
    while (!open_.empty() && open_.back().end && *open_.back().end <= steps_.position) {
        const OpenElement ended = open_.back();
        open_.pop_back();
        close(ended);
    }
}

void MkvReader::close(const OpenElement& element) {
    // A Block inside a BlockGroup is counted when the group closes, not when the Block does, so a
    // BlockDuration after it in the group still applies.
    if (element.id == track_entry) end_track_entry();
    if (element.id == block_group && block_) block_->duration = group_duration_;
    if ((element.id == simple_block || element.id == block_group) && block_) {
        count_block(*block_);
        block_.reset();
    }
}

void MkvReader::read_element(std::uint32_t id, std::string_view data) {
    // Every element's data is decoded as an unsigned number, used only by the cases that take one.
    const std::uint64_t number = ebml_unsigned(data);
    switch (id) {
        case timecode_scale:
            // A zero scale would make every time zero, so it is ignored and the previous scale
            // kept.
            if (number != 0) timecode_scale_ = number;
            return;
        case cluster_timecode:
            cluster_time_ = number;
            return;
        case block_duration:
            group_duration_ = number;
            return;
        case simple_block:
        case block:
            return read_block(data);
        default:
            break;
    }
    // Track fields met outside an open TrackEntry are dropped.
    if (!entry_) return;
    switch (id) {
        case track_number:
            entry_->number = number;
            break;
        case track_type:
            entry_->type = number;
            break;
        case default_duration:
            entry_->default_duration = number;
            break;
        case codec_id:
            // The CodecID stops at its first NUL, so a padded ID still compares equal in
            // codec_private_picture_size.
            entry_->codec_id.assign(data.substr(0, data.find('\0')));
            break;
        case codec_private:
            entry_->codec_private.assign(data);
            break;
        case pixel_width:
            entry_->pixel_width = number;
            break;
        case pixel_height:
            entry_->pixel_height = number;
            break;
        case crop_bottom:
            entry_->crop[0] = number;
            break;
        case crop_top:
            entry_->crop[1] = number;
            break;
        case crop_left:
            entry_->crop[2] = number;
            break;
        case crop_right:
            entry_->crop[3] = number;
            break;
        default:
            break;
    }
}

void MkvReader::read_block(std::string_view head) {
    // A head that cannot be read leaves block_ empty, so the block is not counted.
    block_.reset();
    if (head.empty()) return;
    const std::size_t track_length = ebml_length(byte_at(head, 0));
    // The head needs the track number, a 2-byte relative time and the flags byte.
    if (track_length == 0 || head.size() < track_length + 3) return;
    Block read;
    read.track = ebml_number(head, false).value;
    // The relative time is signed: 0xFFF6 is −10, so a block may start before its cluster's time
    // code.
    const auto relative = static_cast<std::int16_t>(be16(head, track_length));
    // The cluster time is capped at INT64_MAX / 2 so adding a 16-bit time cannot overflow.
    read.time =
        static_cast<std::int64_t>(std::min<std::uint64_t>(cluster_time_, INT64_MAX / 2)) + relative;
    const std::uint8_t flags = byte_at(head, track_length + 2);
    // Example: a head 81 00 0A 80 gives track 1, time cluster_time_ + 10 and one frame; flags 0x02
    // with a next byte of 04 give five frames.
    if ((flags & 0x06) != 0) {  // laced: the count of frames less one follows
        if (head.size() < track_length + 4) return;
        read.frames = std::uint64_t{byte_at(head, track_length + 3)} + 1;
    }
    block_ = read;
}

void MkvReader::count_block(const Block& block) {
    const double scale = static_cast<double>(timecode_scale_);
    // Example: scale 1,000,000 and block time 40 give a start of 40,000,000 ns.
    const double start = static_cast<double>(block.time) * scale;
    double duration = 0;
    if (block.duration) {
        duration = static_cast<double>(*block.duration) * scale;
    } else {
        for (const auto& [number, nanoseconds] : default_durations_)
            if (number == block.track)
                duration = static_cast<double>(nanoseconds) * static_cast<double>(block.frames);
    }
    // The earliest start and the latest end over all counted blocks, in whatever order they came.
    earliest_ = std::min(earliest_.value_or(start), start);
    latest_ = std::max(latest_.value_or(start + duration), start + duration);
}

void MkvReader::end_track_entry() {
    if (!entry_) return;
    // entry_ is cleared first so later elements are not taken as this entry's fields.
    const TrackEntry entry = std::move(*entry_);
    entry_.reset();
    // Past max_tracks, default durations are dropped and those tracks' blocks count with no
    // duration.
    if (entry.default_duration != 0 && default_durations_.size() < max_tracks)
        default_durations_.emplace_back(entry.number, entry.default_duration);
    // Only video entries are tried, and only until one has given a size.
    if (picture_size_ || entry.type != video_track) return;
    picture_size_ = codec_private_picture_size(entry.codec_id, entry.codec_private);
    if (picture_size_) return;
    const auto shown = [](std::uint64_t side, std::uint64_t crop_a,
                          std::uint64_t crop_b) -> std::int64_t {
        // Each crop is capped at the side so the sum cannot overflow; a side cropped to nothing or
        // larger than max_coded_side gives 0. Example: height 1088 with a bottom crop of 8 gives
        // 1080.
        const std::uint64_t cropped = std::min(side, crop_a) + std::min(side, crop_b);
        return cropped >= side || side > static_cast<std::uint64_t>(max_coded_side)
                   ? 0
                   : static_cast<std::int64_t>(side - cropped);
    };
    picture_size_ = plausible_picture_size(shown(entry.pixel_width, entry.crop[2], entry.crop[3]),
                                           shown(entry.pixel_height, entry.crop[0], entry.crop[1]));
}

}  // namespace strevo
