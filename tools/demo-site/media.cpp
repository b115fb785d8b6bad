/*
 * Serves the endless demo programme from media files linked into the binary. For each sequence
 * number it copies one of the three embedded TS segments and rewrites its continuity counters and
 * time stamps, so that each repetition follows on from the one before. Per-PID packet counts are
 * taken once for each picture size and kept in function statics. The parsed tag list of the Flash
 * video is kept the same way, and flv_piece slices it by time and re-stamps the tags. The playlist
 * builders only write text from the constants in media.h.
 */
#include "media.h"

#include <array>
#include <map>
#include <vector>

// The embedded files (CMakeLists.txt): each between strevo_demo_<name> and its _end.
#define STREVO_DEMO_MEDIA_FILE(name) \
    extern const char strevo_demo_##name[], strevo_demo_##name##_end[];
extern "C" {
// Declared extern "C" so that the symbol names the build gives the embedded data link without C++
// name mangling.
STREVO_DEMO_MEDIA_FILE(180p_segment0_ts)
STREVO_DEMO_MEDIA_FILE(180p_segment1_ts)
STREVO_DEMO_MEDIA_FILE(180p_segment2_ts)
STREVO_DEMO_MEDIA_FILE(360p_segment0_ts)
STREVO_DEMO_MEDIA_FILE(360p_segment1_ts)
STREVO_DEMO_MEDIA_FILE(360p_segment2_ts)
STREVO_DEMO_MEDIA_FILE(720p_segment0_ts)
STREVO_DEMO_MEDIA_FILE(720p_segment1_ts)
STREVO_DEMO_MEDIA_FILE(720p_segment2_ts)
STREVO_DEMO_MEDIA_FILE(720p_flv)
}
// Turns the begin/end symbol pair of one embedded file into a view of its bytes.
#define STREVO_DEMO_EMBEDDED(name) embedded(strevo_demo_##name, strevo_demo_##name##_end)

namespace strevo::demo {
namespace {

// make-media.sh encodes exactly programme_length of picture; the segments and the Flash
// video hold it all.
constexpr std::int64_t programme_ticks = 90'000 * programme_length.count();  // MPEG 90 kHz clock
// With a programme_length of 6 s this is 6000 ms, and programme_ticks is 540000.
constexpr std::int64_t programme_ms = 1'000 * programme_length.count();
// PTS, DTS and the PCR base are 33-bit counters, so shifted times are taken modulo 2^33.
constexpr std::int64_t pts_wrap = std::int64_t{1} << 33;
constexpr size_t ts_packet = 188;

std::string_view embedded(const char* begin, const char* end) {
    return {begin, static_cast<size_t>(end - begin)};
}

using SegmentFiles = std::array<std::string_view, media_segments>;

// `index` must be below media_segments. The table is built on the first call, and the Programme's
// value picks its row in the order p180, p360, p720.
std::string_view segment_file(Programme programme, size_t index) {
    static const std::array<SegmentFiles, programmes.size()> files = {{
        {STREVO_DEMO_EMBEDDED(180p_segment0_ts), STREVO_DEMO_EMBEDDED(180p_segment1_ts),
         STREVO_DEMO_EMBEDDED(180p_segment2_ts)},
        {STREVO_DEMO_EMBEDDED(360p_segment0_ts), STREVO_DEMO_EMBEDDED(360p_segment1_ts),
         STREVO_DEMO_EMBEDDED(360p_segment2_ts)},
        {STREVO_DEMO_EMBEDDED(720p_segment0_ts), STREVO_DEMO_EMBEDDED(720p_segment1_ts),
         STREVO_DEMO_EMBEDDED(720p_segment2_ts)},
    }};
    return files[static_cast<size_t>(programme)][index];
}

// The 13-bit PID spans the low five bits of byte 1 and all of byte 2.
int packet_pid(const unsigned char* p) {
    return ((p[1] & 0x1f) << 8) | p[2];
}
// Bit 0x10 of byte 3 marks a payload and 0x20 an adaptation field; the low four bits are the
// continuity counter that ts_segment rewrites.
bool has_payload(const unsigned char* p) {
    return (p[3] & 0x10) != 0;
}
bool has_adaptation(const unsigned char* p) {
    return (p[3] & 0x20) != 0;
}

// Each segment file was written on its own and counts its packets from zero. The programme
// counts on through the segments and its repetitions, as one stream on air would, so a
// player that joins the pieces sees no packet missing: per PID, the payload packets before
// each segment, and in the whole programme.
struct PacketCounts {
    std::array<std::map<int, std::int64_t>, media_segments> before;
    std::map<int, std::int64_t> whole;
};

// Each segment's `before` is a copy of the running totals taken before that segment is counted, so
// before[0] is empty and `whole` ends as the sum over all three. Only packets with a payload are
// counted, matching the packets whose counter ts_segment advances.
PacketCounts count_packets(Programme programme) {
    PacketCounts result;
    for (size_t i = 0; i < media_segments; ++i) {
        result.before[i] = result.whole;
        const std::string_view file = segment_file(programme, i);
        for (size_t at = 0; at + ts_packet <= file.size(); at += ts_packet) {
            const auto* p = reinterpret_cast<const unsigned char*>(file.data() + at);
            if (has_payload(p)) ++result.whole[packet_pid(p)];
        }
    }
    return result;
}

// Counted once for each size, on first use, and kept for the program's life.
const PacketCounts& packet_counts(Programme programme) {
    static const std::array<PacketCounts, programmes.size()> counts = {
        count_packets(Programme::p180), count_packets(Programme::p360),
        count_packets(Programme::p720)};
    return counts[static_cast<size_t>(programme)];
}

// Rebuilds a 33-bit PES time stamp from five bytes, as groups of three, fifteen and fifteen bits,
// each followed by a marker bit that is shifted away.
std::int64_t read_timestamp(const unsigned char* b) {
    return (std::int64_t{(b[0] >> 1) & 7} << 30) | (std::int64_t{b[1]} << 22) |
           (std::int64_t{b[2] >> 1} << 15) | (std::int64_t{b[3]} << 7) | (b[4] >> 1);
}

// The inverse of read_timestamp: keeps the high four bits of the first byte, the prefix that tells
// a PTS from a DTS, and sets every marker bit to 1.
void write_timestamp(unsigned char* b, std::int64_t t) {
    b[0] = static_cast<unsigned char>((b[0] & 0xf0) | ((t >> 29) & 0x0e) | 1);
    b[1] = static_cast<unsigned char>(t >> 22);
    b[2] = static_cast<unsigned char>(((t >> 14) & 0xfe) | 1);
    b[3] = static_cast<unsigned char>(t >> 7);
    b[4] = static_cast<unsigned char>(((t << 1) & 0xfe) | 1);
}

// Acts only when the adaptation field is non-empty and its PCR flag is set. Only the 33-bit base
// moves; the low seven bits of pcr[4] and the byte after it keep the reserved bits and the
// extension as they were.
void shift_pcr(unsigned char* p, std::int64_t ticks) {
    const int length = p[4];
    if (length == 0 || (p[5] & 0x10) == 0) return;
    unsigned char* pcr = p + 6;
    std::int64_t base = (std::int64_t{pcr[0]} << 25) | (std::int64_t{pcr[1]} << 17) |
                        (std::int64_t{pcr[2]} << 9) | (std::int64_t{pcr[3]} << 1) | (pcr[4] >> 7);
    base = (base + ticks) % pts_wrap;
    pcr[0] = static_cast<unsigned char>(base >> 25);
    pcr[1] = static_cast<unsigned char>(base >> 17);
    pcr[2] = static_cast<unsigned char>(base >> 9);
    pcr[3] = static_cast<unsigned char>(base >> 1);
    pcr[4] = static_cast<unsigned char>(((base & 1) << 7) | (pcr[4] & 0x7f));
}

// The PTS and DTS of a PES header that starts in this packet's payload.
void shift_pes_times(unsigned char* payload, size_t size, std::int64_t ticks) {
    // Needs at least 19 bytes, enough for a header holding both stamps, and the 00 00 01 start
    // code. Flags 2 means a PTS alone and 3 means a PTS and a DTS; the DTS sits five bytes after
    // the PTS.
    if (size < 19 || payload[0] != 0 || payload[1] != 0 || payload[2] != 1) return;
    const int flags = payload[7] >> 6;
    if (flags & 2) write_timestamp(payload + 9, (read_timestamp(payload + 9) + ticks) % pts_wrap);
    if (flags == 3)
        write_timestamp(payload + 14, (read_timestamp(payload + 14) + ticks) % pts_wrap);
}

// The payload follows the 4-byte header and, when present, the adaptation field, whose length byte
// p[4] does not count itself. PID 0 carries the programme table, not a PES, and is skipped. The
// payload_at check covers an adaptation field that fills the whole packet.
void shift_times(unsigned char* p, std::int64_t ticks) {
    size_t payload_at = 4;
    if (has_adaptation(p)) {
        shift_pcr(p, ticks);
        payload_at += 1 + p[4];
    }
    const bool unit_start = (p[1] & 0x40) != 0;
    if (has_payload(p) && unit_start && packet_pid(p) != 0 && payload_at < ts_packet) {
        shift_pes_times(p + payload_at, ts_packet - payload_at, ticks);
    }
}

constexpr std::int64_t segment_ms = 1'000 * segment_length.count();
constexpr size_t flv_header_size = 9 + 4;  // the file header and the first back-pointer
constexpr size_t flv_tag_header_size = 11;
constexpr unsigned char flv_script_tag = 18;

std::string_view flv_file() {
    return STREVO_DEMO_EMBEDDED(720p_flv);
}

// A whole tag of the Flash video file, with its back-pointer, and its time.
struct FlvTag {
    std::string_view bytes;
    std::int64_t ms = 0;
    bool script = false;  // the metadata
};

// Parsed once. In each tag header, byte 0 is the type, bytes 1-3 the data size, bytes 4-6 the low
// 24 bits of the time and byte 7 its high 8 bits, which is why tag[7] is shifted by 24. Each entry
// spans header, data and the 4-byte back-pointer; a truncated last tag ends the list.
const std::vector<FlvTag>& flv_tags() {
    static const std::vector<FlvTag> tags = [] {
        const std::string_view file = flv_file();
        std::vector<FlvTag> result;
        for (size_t at = flv_header_size; at + flv_tag_header_size <= file.size();) {
            const auto* tag = reinterpret_cast<const unsigned char*>(file.data() + at);
            const size_t data_size = (size_t{tag[1]} << 16) | (size_t{tag[2]} << 8) | tag[3];
            const size_t whole = flv_tag_header_size + data_size + 4;
            if (at + whole > file.size()) break;
            const std::int64_t ms = (std::int64_t{tag[7]} << 24) | (std::int64_t{tag[4]} << 16) |
                                    (std::int64_t{tag[5]} << 8) | tag[6];
            result.push_back({file.substr(at, whole), ms, tag[0] == flv_script_tag});
            at += whole;
        }
        return result;
    }();
    return tags;
}

}  // namespace

// Sequence 7 is file 7 % 3 = 1 in repetition 2. Its counters start at before[1] plus twice each
// PID's whole count, and its times move on by 2 × 540000 ticks.
std::string ts_segment(Programme programme, std::int64_t sequence) {
    const std::int64_t repetition = sequence / media_segments;
    const auto index = static_cast<size_t>(sequence % media_segments);
    std::string segment(segment_file(programme, index));
    const PacketCounts& counts = packet_counts(programme);
    std::map<int, std::int64_t> counter = counts.before[index];
    for (const auto& [pid, whole] : counts.whole) counter[pid] += repetition * whole;
    const std::int64_t ticks = repetition * programme_ticks % pts_wrap;
    for (size_t at = 0; at + ts_packet <= segment.size(); at += ts_packet) {
        auto* p = reinterpret_cast<unsigned char*>(segment.data() + at);
        // A packet that does not begin with the sync byte is left as it is.
        if (p[0] != 0x47) continue;
        if (has_payload(p)) {
            // Only the low four bits hold the counter, so the running count is taken modulo 16 and
            // the flag bits above are kept.
            p[3] = static_cast<unsigned char>((p[3] & 0xf0) | (counter[packet_pid(p)]++ & 0x0f));
        }
        // Repetition 0 keeps the files' own times, so shift_times is skipped.
        if (ticks != 0) shift_times(p, ticks);
    }
    return segment;
}

// Piece 4 is in repetition 1 with first_ms = 1 × 2000, so its tags from 2000 up to 4000 ms are
// copied with 6000 ms added. The last piece of each repetition (piece % 3 == 2) takes every tag
// from its start to the end of the file, so a tag past six seconds is not lost. Only piece 0
// carries the file header, and the metadata tag goes out in repetition 0 alone.
std::string flv_piece(std::int64_t piece) {
    const std::int64_t repetition = piece / media_segments;
    const std::int64_t first_ms = piece % media_segments * segment_ms;
    const bool last = piece % media_segments == media_segments - 1;
    std::string out = piece == 0 ? std::string(flv_file().substr(0, flv_header_size)) : "";
    for (const FlvTag& tag : flv_tags()) {
        if (tag.ms < first_ms || (!last && tag.ms >= first_ms + segment_ms)) continue;
        if (tag.script && repetition > 0) continue;
        std::string copy(tag.bytes);
        const std::int64_t ms = tag.ms + repetition * programme_ms;
        // The time is written back in the same split order as it was read: the low 24 bits, then
        // the high byte in position 7.
        copy[4] = static_cast<char>(ms >> 16);
        copy[5] = static_cast<char>(ms >> 8);
        copy[6] = static_cast<char>(ms);
        copy[7] = static_cast<char>(ms >> 24);
        out += copy;
    }
    return out;
}

// Always lists three segments from first_sequence, each named by its sequence number. There is no
// EXT-X-ENDLIST tag, so players treat it as live and keep reloading it.
std::string live_playlist(std::int64_t first_sequence, std::string_view segment_query) {
    const std::string length = std::to_string(segment_length.count());
    std::string playlist = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" + length +
                           "\n#EXT-X-MEDIA-SEQUENCE:" + std::to_string(first_sequence) + "\n";
    for (std::int64_t s = first_sequence; s < first_sequence + 3; ++s) {
        playlist += "#EXTINF:" + length + ".000,\n" + std::to_string(s) + ".ts";
        playlist += segment_query;
        playlist += "\n";
    }
    return playlist;
}

std::string master_playlist() {
    std::string playlist = "#EXTM3U\n#EXT-X-VERSION:3\n";
    // Listed as 360p, 720p, 180p, so the first variant is neither the lowest rate nor the highest.
    for (const Programme programme : {Programme::p360, Programme::p720, Programme::p180}) {
        const ProgrammeFacts f = facts(programme);
        playlist += "#EXT-X-STREAM-INF:BANDWIDTH=" + std::to_string(f.bandwidth) +
                    ",RESOLUTION=" + std::to_string(f.picture.width) + "x" +
                    std::to_string(f.picture.height) + "\n" + std::string(f.name) + "/index.m3u8\n";
    }
    return playlist;
}

// Only the exact folder name matches; any other text, the empty string included, gives nullopt.
std::optional<Programme> programme_named(std::string_view name) {
    for (const Programme programme : programmes) {
        if (facts(programme).name == name) return programme;
    }
    return std::nullopt;
}

}  // namespace strevo::demo
