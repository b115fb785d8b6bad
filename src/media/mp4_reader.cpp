/*
 * Parses ISO base media boxes as they stream through steps_, opening containers onto open_ with
 * their end position and keeping the bodies of the few boxes read. Track boxes fill trak_, which
 * end_track moves into tracks_, and when the first moov holding a track closes, one track becomes
 * timed_. Its samples, from a plain file's sample tables or from a fragment's tfhd, tfdt and trun,
 * wait in to_arrive_ with the byte position where each ends, and arrive() counts a sample's times
 * only once the stream has passed that position. The picture size comes from the first stsd entry
 * with an avcC or hvcC.
 */
#include "media/mp4_reader.h"

#include <algorithm>
#include <array>

#include "media/byte_cursor.h"
#include "media/decoder_config.h"

namespace strevo {
namespace {

constexpr std::size_t box_header_bytes = 8;
constexpr std::size_t large_box_header_bytes = 16;
// The sample entry fields of a video track before its boxes (avcC, hvcC, pasp, ...).
constexpr std::size_t visual_sample_entry_fields = 78;

// Boxes opened so their children are read; every other box is kept or passed over.
bool is_container(std::string_view type) {
    constexpr std::array<std::string_view, 8> containers = {"moov", "trak", "mdia", "minf",
                                                            "stbl", "mvex", "moof", "traf"};
    return std::find(containers.begin(), containers.end(), type) != containers.end();
}

// A plain file's sample tables, kept whole up to max_kept_table_bytes for place_table_samples.
bool is_sample_table(std::string_view type) {
    constexpr std::array<std::string_view, 5> tables = {"stts", "stsz", "stsc", "stco", "co64"};
    return std::find(tables.begin(), tables.end(), type) != tables.end();
}

bool is_read(std::string_view type) {
    constexpr std::array<std::string_view, 8> read = {"tkhd", "mdhd", "hdlr", "stsd",
                                                      "trex", "tfhd", "tfdt", "trun"};
    return is_sample_table(type) || std::find(read.begin(), read.end(), type) != read.end();
}

// The boxes of a sample entry, after its fields: the decoder record's picture size.
std::optional<PictureSize> sample_entry_picture_size(std::string_view type,
                                                     std::string_view entry) {
    const bool avc = type == "avc1" || type == "avc3";
    const bool hevc = type == "hvc1" || type == "hev1";
    // Only H.264 and H.265 entries are read, and only if their fixed fields are all there.
    if ((!avc && !hevc) || entry.size() < visual_sample_entry_fields) return std::nullopt;
    ByteCursor in(entry.substr(visual_sample_entry_fields));
    while (!in.at_end()) {
        const std::uint32_t size = in.u32();
        const auto child = in.take(4);
        // A child too small for its own header leaves no way to find the next one.
        if (size < box_header_bytes) break;
        // A child running past the entry is read from what remains.
        const auto body = in.take(std::min<std::size_t>(size - box_header_bytes, in.remaining()));
        if (avc && child == "avcC") return avc_config_picture_size(body);
        if (hevc && child == "hvcC") return hevc_config_picture_size(body);
    }
    return std::nullopt;
}

}  // namespace

// The middle callback lets samples arrive and boxes close while bytes are passed over, as while a
// long mdat streams by, not only when a step is taken. A box with an empty body never asks for a
// byte, so it is read at once after the bytes run out.
void Mp4Reader::feed(std::string_view bytes) {
    steps_.feed(
        bytes, [this] { return step_ == Step::done; },
        [this] {
            arrive();
            if (steps_.passing == 0 && step_ == Step::box_header) close_ended_boxes();
        },
        [this] { take_step(); });
    // A box with an empty body needs no byte of it.
    if (step_ == Step::box_body && steps_.wanted == 0 && steps_.passing == 0) take_step();
}

void Mp4Reader::finish() {
    // A read box cut short is read from what arrived.
    if (step_ == Step::box_body && steps_.passing == 0) read_box(body_type_, steps_.pending);
    steps_.pending.clear();
    step_ = Step::done;
}

std::optional<std::chrono::microseconds> Mp4Reader::media_time() const {
    // Only the timed track's timescale turns the span into time, so there is none before a moov
    // has chosen a track.
    const Track* track = timed_ ? &*timed_ : nullptr;
    if (!earliest_ || !track || track->timescale == 0) return std::nullopt;
    const std::uint64_t span = *latest_ - *earliest_;
    // Past a few thousand years the numbers are nonsense; they are kept from overflowing.
    const std::uint64_t seconds = std::min<std::uint64_t>(span / track->timescale, 1ull << 36);
    // Example: timescale 90,000 and a span of 135,000 give 1 s and 45,000 × 1,000,000 / 90,000 =
    // 500,000 µs, so 1,500,000 µs.
    const std::uint64_t rest = span % track->timescale * 1'000'000 / track->timescale;
    return std::chrono::microseconds(static_cast<std::int64_t>(seconds * 1'000'000 + rest));
}

void Mp4Reader::take_step() {
    if (step_ == Step::box_header) {
        read_box_header();
    } else if (step_ == Step::box_body) {
        read_box(body_type_, steps_.pending);
        steps_.pending.clear();
        step_ = Step::box_header;
        steps_.wanted = box_header_bytes;
        steps_.passing = after_body_;
    }
    // Boxes are not closed while a 16-byte header is half read, since pending then still holds its
    // first 8 bytes.
    if (step_ == Step::box_header && steps_.passing == 0 && steps_.pending.empty()) close_ended_boxes();
}

std::uint64_t Mp4Reader::parent_end() const {
    // A top-level box has no parent end, so the largest value stands for the stream's unknown end.
    return open_.empty() ? UINT64_MAX : open_.back().end;
}

void Mp4Reader::read_box_header() {
    // The start is taken on the first, 8-byte, call only; the call for a 64-bit size comes 8 bytes
    // later.
    if (steps_.pending.size() == box_header_bytes) box_start_ = steps_.position - box_header_bytes;
    std::uint64_t size = be32(steps_.pending, 0);
    if (size == 1 && steps_.pending.size() < large_box_header_bytes) {
        steps_.wanted = large_box_header_bytes;  // a 64-bit size follows the type
        return;
    }
    const std::size_t header = steps_.pending.size();
    if (size == 1) size = be64(steps_.pending, 8);
    const std::string type = steps_.pending.substr(4, 4);
    steps_.pending.clear();
    steps_.wanted = box_header_bytes;
    // What the parent leaves after this box's start; at top level nearly the whole 64-bit range.
    const std::uint64_t room = parent_end() - box_start_;
    if (size == 0) size = room;  // to the end of its parent, or of the stream
    // A size smaller than its own header, such as 4, or one past the parent's end ends reading.
    if (size < header || size > room) {
        step_ = Step::done;  // a box that does not fit: nothing after it can be placed
        return;
    }
    const std::uint64_t body = size - header;
    // A container keeps no body: its children follow as boxes.
    if (is_container(type)) return open_box(type, box_start_ + size);
    // Example: a 24-byte ftyp is not read, so its 16 body bytes are passed over.
    if (!is_read(type)) {
        steps_.passing = body;
        return;
    }
    body_type_ = type;
    // A read box keeps at most its limit; the rest of its body passes through after_body_.
    const std::size_t kept = is_sample_table(type) ? max_kept_table_bytes : max_kept_box_bytes;
    steps_.wanted = static_cast<std::size_t>(std::min<std::uint64_t>(body, kept));
    steps_.pending.reserve(steps_.wanted);
    after_body_ = body - steps_.wanted;
    step_ = Step::box_body;
}

void Mp4Reader::open_box(std::string_view type, std::uint64_t end) {
    // Past max_depth the nesting cannot be followed, so reading stops.
    if (open_.size() == max_depth) {
        step_ = Step::done;
        return;
    }
    open_.push_back({std::string(type), end});
    // A trak starts fresh fields and tables, a moof records its start for tfhd's base, and a traf
    // starts a fresh fragment.
    if (type == "trak") {
        trak_ = Track{};
        trak_tables_ = SampleTables{};
    }
    if (type == "moof") {
        moof_start_ = box_start_;
        first_fragment_in_moof_ = true;
    }
    if (type == "traf") fragment_ = Fragment{};
}

void Mp4Reader::close_ended_boxes() {
    // A child ends no later than its parent, so closing from the back pops ended boxes inner
    // first.
    while (!open_.empty() && open_.back().end <= steps_.position) {
        if (open_.back().type == "trak" && trak_) end_track();
        // The time is the first video track's, or the first track's, from the first moov on.
        if (open_.back().type == "moov" && !timed_ && !tracks_.empty()) {
            const auto video = std::find_if(tracks_.begin(), tracks_.end(),
                                            [](const Track& track) { return track.video; });
            timed_ = video != tracks_.end() ? *video : tracks_.front();
            // The kept tables are placed only if they belong to the chosen track; otherwise they
            // are dropped.
            if (timed_tables_ && timed_tables_->track_id == timed_->id)
                place_table_samples(*timed_tables_);
            timed_tables_.reset();
            arrive();  // a file whose media came before its moov
        }
        if (open_.back().type == "traf") {
            // The next traf in the same moof without its own base starts where this one's data
            // ended.
            previous_fragment_end_ = fragment_.next_data;
            first_fragment_in_moof_ = false;
        }
        open_.pop_back();
    }
}

void Mp4Reader::read_box(std::string_view type, std::string_view body) {
    ByteCursor in(body);
    // Each box read here starts with a version byte and three flag bytes; version 1 widens tkhd's
    // and mdhd's times and tfdt's time to 64 bits.
    const std::uint32_t version = in.u8();
    in.skip(3);  // flags
    if (type == "tkhd" && trak_) {
        in.skip(version == 1 ? 16 : 8);  // creation and modification times
        trak_->id = in.u32();
    } else if (type == "mdhd" && trak_) {
        in.skip(version == 1 ? 16 : 8);
        trak_->timescale = in.u32();
    } else if (type == "hdlr" && trak_) {
        in.skip(4);  // pre_defined
        trak_->video = in.take(4) == "vide";
    } else if (is_sample_table(type) && trak_) {
        std::string& table = type == "stts"   ? trak_tables_.durations
                             : type == "stsz" ? trak_tables_.sizes
                             : type == "stsc" ? trak_tables_.chunks
                                              : trak_tables_.chunk_offsets;
        table.assign(body);
        // stco and co64 share one table, and the flag says whether its offsets are 8 bytes wide.
        if (type == "stco" || type == "co64") trak_tables_.long_offsets = type == "co64";
    } else if (type == "stsd") {
        read_sample_description(body);
    } else if (type == "trex") {
        read_track_extends(body);
    } else if (type == "tfhd") {
        read_fragment_header(body);
    } else if (type == "tfdt") {
        const std::uint64_t time = version == 1 ? in.u64() : in.u32();
        // A tfdt too short to read leaves the fragment's time as it was.
        if (!in.failed()) fragment_.decode_time = time;
    } else if (type == "trun") {
        read_track_run(body);
    }
}

void Mp4Reader::read_sample_description(std::string_view body) {
    // Once a size is known, later stsd boxes are skipped.
    if (picture_size_) return;
    ByteCursor in(body);
    in.skip(4);  // version and flags
    const std::uint32_t entries = in.u32();
    for (std::uint32_t i = 0; i < entries && !in.at_end(); ++i) {
        const std::uint32_t size = in.u32();
        const auto type = in.take(4);
        // An entry too small for its header stops the walk, since the next entry's start is
        // unknown.
        if (size < box_header_bytes) return;
        const auto entry = in.take(std::min<std::size_t>(size - box_header_bytes, in.remaining()));
        if ((picture_size_ = sample_entry_picture_size(type, entry))) return;
    }
}

// The moov's track is kept, and its sample tables where it is the one to be timed so far:
// the first video track, or the first track while none is video.
void Mp4Reader::end_track() {
    const Track track = *trak_;
    trak_.reset();
    // Past max_tracks, tracks are dropped, and their trex and trun boxes find no track.
    if (tracks_.size() == max_tracks) return;
    const bool video_before =
        std::any_of(tracks_.begin(), tracks_.end(), [](const Track& kept) { return kept.video; });
    // A video track's tables replace those of a first track that is not video; once a video track
    // is kept, later tables are dropped.
    if (!video_before && (tracks_.empty() || track.video)) {
        trak_tables_.track_id = track.id;
        timed_tables_ = std::move(trak_tables_);
    }
    trak_tables_ = SampleTables{};
    tracks_.push_back(track);
}

// A plain file's samples, chunk by chunk: each chunk's offset, its count of samples (stsc's
// runs by first chunk), their sizes (stsz: one for all, or one each) and their durations
// (stts's runs), until a table ends or as many samples wait as are kept.
void Mp4Reader::place_table_samples(const SampleTables& tables) {
    ByteCursor durations(tables.durations), sizes(tables.sizes), chunks(tables.chunks),
        offsets(tables.chunk_offsets);
    // Each table starts with its version and flags, then its entry count; stsz has a common size
    // before its count.
    durations.skip(4);
    std::uint32_t duration_runs = durations.u32(), run_left = 0, duration = 0;
    sizes.skip(4);
    const std::uint32_t one_size = sizes.u32();
    sizes.skip(4);  // sample_count
    chunks.skip(4);
    std::uint32_t chunk_runs = chunks.u32();
    offsets.skip(4);
    const std::uint32_t chunk_count = offsets.u32();
    std::uint32_t per_chunk = 0;
    std::uint32_t run_first = 0, run_samples = 0;  // the next stsc run; a first chunk of 0: none
    const auto next_chunk_run = [&] {
        run_first = 0;
        if (chunk_runs == 0) return;
        --chunk_runs;
        const std::uint32_t first = chunks.u32();
        run_samples = chunks.u32();
        chunks.skip(4);  // sample_description_index
        if (!chunks.failed()) run_first = first;
    };
    next_chunk_run();
    std::uint64_t time = 0;
    // Chunks number from 1. Example: stsc runs (1, 3) and (5, 2) give chunks 1 to 4 three samples
    // each and chunk 5 on two.
    for (std::uint32_t chunk = 1; chunk <= chunk_count; ++chunk) {
        std::uint64_t offset = tables.long_offsets ? offsets.u64() : offsets.u32();
        if (offsets.failed()) return;
        // Every run whose first chunk has been reached takes effect, so runs sharing a first chunk
        // leave the last one's count.
        while (run_first != 0 && chunk >= run_first) {
            per_chunk = run_samples;
            next_chunk_run();
        }
        for (std::uint32_t i = 0; i < per_chunk; ++i) {
            // Example: stts run (10, 1000) gives the next ten samples 1000 units each.
            while (run_left == 0) {
                if (duration_runs == 0) return;
                --duration_runs;
                run_left = durations.u32();
                duration = durations.u32();
                if (durations.failed()) return;
            }
            --run_left;
            const std::uint32_t size = one_size != 0 ? one_size : sizes.u32();
            // Each sample waits for the offset where its bytes end; at max_pending_samples no more
            // are placed.
            if (sizes.failed() || to_arrive_.size() == max_pending_samples) return;
            to_arrive_.push_back({offset + size, time, time + duration});
            offset += size;
            time += duration;
        }
    }
}

// trex gives a track's fragment defaults, used by trun when tfhd gives none; one for a track not
// kept is ignored.
void Mp4Reader::read_track_extends(std::string_view body) {
    ByteCursor in(body);
    in.skip(4);
    Track* track = track_of(in.u32());
    in.skip(4);  // default_sample_description_index
    const std::uint32_t duration = in.u32();
    const std::uint32_t size = in.u32();
    if (!track || in.failed()) return;
    track->default_duration = duration;
    track->default_size = size;
}

void Mp4Reader::read_fragment_header(std::string_view body) {
    ByteCursor in(body);
    const std::uint32_t flags = in.u32() & 0xFFFFFF;
    fragment_.track_id = in.u32();
    // The data's offsets count from the moof, or from where the previous fragment's ended.
    fragment_.base =
        (flags & 0x20000) != 0 || first_fragment_in_moof_ ? moof_start_ : previous_fragment_end_;
    // Flag 0x01 gives an explicit 64-bit base, which overrides both.
    if ((flags & 0x01) != 0) fragment_.base = in.u64();
    if ((flags & 0x02) != 0) in.skip(4);  // sample_description_index
    if ((flags & 0x08) != 0) fragment_.default_duration = in.u32();
    if ((flags & 0x10) != 0) fragment_.default_size = in.u32();
    // A tfhd cut short resets the fragment to its defaults.
    if (in.failed()) fragment_ = Fragment{};
    fragment_.next_data = fragment_.base;
}

void Mp4Reader::read_track_run(std::string_view body) {
    ByteCursor in(body);
    const std::uint32_t flags = in.u32() & 0xFFFFFF;
    const std::uint32_t count = in.u32();
    std::uint64_t data = fragment_.next_data;
    // The data offset is signed and counts from the fragment's base; without it the run follows
    // the previous run's data.
    if ((flags & 0x001) != 0) data = fragment_.base + static_cast<std::int32_t>(in.u32());
    if ((flags & 0x004) != 0) in.skip(4);  // first_sample_flags
    if (in.failed()) return;
    Track* track = track_of(fragment_.track_id);
    const bool timed = track != nullptr && timed_ && track->id == timed_->id;
    const std::uint32_t default_duration =
        fragment_.default_duration.value_or(track ? track->default_duration : 0);
    const std::uint32_t default_size =
        fragment_.default_size.value_or(track ? track->default_size : 0);
    // Without a tfdt, a run goes on from where the track's previous run ended.
    std::uint64_t time = fragment_.decode_time.value_or(track ? track->next_time : 0);
    const bool per_sample = (flags & 0xF00) != 0;
    // Samples with fields each are as many as the box holds; samples without any are placed
    // one by one while they are timed and can be waited for, and the rest at once.
    const std::uint64_t waiting_room = max_pending_samples - to_arrive_.size();
    const std::uint64_t one_by_one =
        per_sample ? count : timed ? std::min<std::uint64_t>(count, waiting_room) : 0;
    // Example: 100 samples with no per-sample fields on the timed track with room for 40 place 40
    // one by one; the other 60 move data by 60 × size and time by 60 × duration.
    std::uint64_t placed = 0;
    for (; placed < one_by_one; ++placed) {
        const std::uint32_t duration = (flags & 0x100) != 0 ? in.u32() : default_duration;
        const std::uint32_t size = (flags & 0x200) != 0 ? in.u32() : default_size;
        if ((flags & 0x400) != 0) in.skip(4);  // sample_flags
        if ((flags & 0x800) != 0) in.skip(4);  // composition time offset
        // A run shorter than its count ends at the box's end.
        if (in.failed()) break;
        if (timed && to_arrive_.size() < max_pending_samples)
            to_arrive_.push_back({data + size, time, time + duration});
        data += size;
        time += duration;
    }
    if (!per_sample) {
        data += (count - placed) * default_size;
        time += (count - placed) * default_duration;
    }
    fragment_.next_data = data;
    fragment_.decode_time = time;
    if (track) track->next_time = time;
    // Samples whose bytes already passed, as when data comes before its moof, are counted now.
    arrive();
}

void Mp4Reader::arrive() {
    // Samples arrive in the order placed, so one still waiting holds back those behind it.
    while (!to_arrive_.empty() && to_arrive_.front().end_position <= steps_.position) {
        const Sample& sample = to_arrive_.front();
        earliest_ = std::min(earliest_.value_or(sample.start), sample.start);
        latest_ = std::max(latest_.value_or(sample.end), sample.end);
        to_arrive_.pop_front();
    }
}

// An id with no kept track gives null, and callers then use zero defaults.
Mp4Reader::Track* Mp4Reader::track_of(std::uint32_t id) {
    for (auto& track : tracks_)
        if (track.id == id) return &track;
    return nullptr;
}

}  // namespace strevo
