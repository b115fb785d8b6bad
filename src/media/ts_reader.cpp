#include "media/ts_reader.h"

#include <algorithm>

#include "media/byte_order.h"
#include "media/ts_packet.h"

namespace strevo {
namespace {

constexpr std::uint16_t pat_pid = 0;
// A PAT's or PMT's section_length is at most 1021, after the three bytes that hold it.
constexpr std::size_t max_section_bytes = 1024;
constexpr std::size_t section_head_bytes = 3;
// Programs of a multiplex whose maps are followed; a stream sent over HTTP carries one.
constexpr std::size_t max_programs = 16;
constexpr std::uint8_t table_pat = 0x00, table_pmt = 0x02;
constexpr std::uint8_t stream_type_h264 = 0x1B, stream_type_h265 = 0x24;
constexpr std::uint16_t null_pid = 0x1FFF;
// Streams of a multiplex whose time stamps are followed: video, a few sound tracks, subtitles.
constexpr std::size_t max_clocks = 8;
constexpr std::int64_t ts_ticks_per_second = 90'000;
constexpr int ts_stamp_bits = 33;

// A 33-bit time stamp as a PES header holds it: in five bytes, with marker bits between.
std::uint64_t pes_time_stamp(std::string_view at) {
    return (std::uint64_t{byte_at(at, 0)} >> 1 & 0x07) << 30 | std::uint64_t{be16(at, 1) >> 1} << 15 |
           std::uint64_t{be16(at, 3) >> 1};
}

// The CRC of MPEG-2 sections: over a whole section with its CRC it is 0.
std::uint32_t section_crc(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (const char c : bytes) {
        crc ^= std::uint32_t{static_cast<std::uint8_t>(c)} << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000) != 0 ? (crc << 1) ^ 0x04C11DB7 : crc << 1;
    }
    return crc;
}

std::size_t wanted_section_bytes(const std::string& section) {
    if (section.size() < section_head_bytes) return section_head_bytes;
    return section_head_bytes + (be16(section, 1) & 0x0FFF);
}

// Whether a PES header (its first nine bytes) starts a PES that holds elementary stream
// bytes after an optional header; the stream ids without one are maps, padding and the like.
bool carries_elementary_stream(std::string_view header) {
    if (be24(header, 0) != 0x000001) return false;
    switch (byte_at(header, 3)) {
        case 0xBC:
        case 0xBE:
        case 0xBF:
        case 0xF0:
        case 0xF1:
        case 0xF2:
        case 0xF8:
        case 0xFF:
            return false;
        default:
            return (byte_at(header, 6) & 0xC0) == 0x80;
    }
}

}  // namespace

struct TsReader::Packet {
    std::uint16_t pid = 0;
    bool unit_start = false;
    std::uint8_t continuity = 0;
    bool has_payload = false;
    std::string_view payload;
    std::string_view adaptation;  // the adaptation field after its length byte
};

// The fields of a packet (which may be cut short at the end of a stream), or nothing for one
// that cannot be read: an error flagged, scrambled, a reserved adaptation field control, an
// adaptation field longer than the packet.
std::optional<TsReader::Packet> TsReader::packet_fields(std::string_view packet) {
    if (packet.size() < 4) return std::nullopt;
    const std::uint8_t flags = byte_at(packet, 1);
    const std::uint8_t control = byte_at(packet, 3);
    if ((flags & 0x80) != 0 || (control & 0xC0) != 0) return std::nullopt;
    const int adaptation = (control >> 4) & 3;
    if (adaptation == 0) return std::nullopt;
    Packet read;
    read.pid = be16(packet, 1) & 0x1FFF;
    read.unit_start = (flags & 0x40) != 0;
    read.continuity = control & 0x0F;
    std::size_t payload_start = 4;
    if ((adaptation & 2) != 0) {
        if (packet.size() < 5) return std::nullopt;
        payload_start = 5 + std::size_t{byte_at(packet, 4)};
        read.adaptation = packet.substr(5, std::min(packet.size(), payload_start) - 5);
    }
    read.has_payload = (adaptation & 1) != 0;
    if (read.has_payload) {
        if (payload_start > packet.size()) return std::nullopt;
        read.payload = packet.substr(payload_start);
    }
    return read;
}

void TsReader::feed(std::string_view bytes) {
    while (!bytes.empty() && !finished_ && !lost_sync_) {
        if (partial_packet_.empty() && bytes.size() >= ts_packet_size) {
            read_packet(bytes.substr(0, ts_packet_size));
            bytes.remove_prefix(ts_packet_size);
            continue;
        }
        const std::size_t take = std::min(bytes.size(), ts_packet_size - partial_packet_.size());
        partial_packet_.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        if (partial_packet_.size() == ts_packet_size) {
            read_packet(partial_packet_);
            partial_packet_.clear();
        }
    }
}

void TsReader::finish() {
    if (finished_) return;
    if (!partial_packet_.empty() && !lost_sync_) read_packet(partial_packet_);
    partial_packet_.clear();
    if (video_) video_->finish();
    finished_ = true;
}

std::optional<PictureSize> TsReader::picture_size() const {
    return video_ ? video_->picture_size() : std::nullopt;
}

void TsReader::read_packet(std::string_view packet) {
    if (byte_at(packet, 0) != ts_sync_byte) {
        lost_sync_ = true;
        return;
    }
    const auto read = packet_fields(packet);
    if (!read) return;
    read_time_stamps(*read);
    if (!read->has_payload) return;
    if (video_pid_ && read->pid == *video_pid_) {
        if (!picture_size()) read_video_payload(*read);
        return;
    }
    if (read->pid == pat_pid && sections_.empty()) sections_.push_back({.pid = pat_pid});
    if (Section* section = section_of(read->pid)) read_section_payload(*section, *read);
}

TsReader::Section* TsReader::section_of(std::uint16_t pid) {
    for (auto& section : sections_)
        if (section.pid == pid) return &section;
    return nullptr;
}

std::optional<std::chrono::microseconds> TsReader::media_time() const {
    std::optional<std::chrono::microseconds> longest;
    for (const auto& [pid, clock] : pes_clocks_)
        if (clock.any()) longest = std::max(longest.value_or(std::chrono::microseconds(0)), *clock.span());
    if (!longest && pcr_clock_) return pcr_clock_->span();
    return longest;
}

TimeStampSpan* TsReader::clock_of(std::uint16_t pid) {
    for (auto& [clock_pid, clock] : pes_clocks_)
        if (clock_pid == pid) return &clock;
    if (pes_clocks_.size() >= max_clocks) return nullptr;
    return &pes_clocks_.emplace_back(pid, TimeStampSpan(ts_ticks_per_second, ts_stamp_bits)).second;
}

// The time a packet carries: the PTS of a PES that starts in it, and the programme clock
// of its adaptation field (of the first PID seen to carry one).
void TsReader::read_time_stamps(const Packet& packet) {
    const std::string_view adaptation = packet.adaptation;
    if (adaptation.size() >= 7 && (byte_at(adaptation, 0) & 0x10) != 0 &&
        (!pcr_clock_ || packet.pid == pcr_pid_)) {
        if (!pcr_clock_) {
            pcr_clock_.emplace(ts_ticks_per_second, ts_stamp_bits);
            pcr_pid_ = packet.pid;
        }
        pcr_clock_->add(std::uint64_t{be32(adaptation, 1)} << 1 | byte_at(adaptation, 5) >> 7);
    }
    const std::string_view header = packet.payload;
    if (!packet.unit_start || packet.pid == pat_pid || packet.pid == null_pid || section_of(packet.pid) ||
        header.size() < 9 || !carries_elementary_stream(header))
        return;
    structure_read_ = true;
    const bool has_pts = (byte_at(header, 7) & 0x80) != 0;
    if (!has_pts || header.size() < 14 || byte_at(header, 8) < 5) return;
    if (TimeStampSpan* clock = clock_of(packet.pid)) clock->add(pes_time_stamp(header.substr(9)));
}

void TsReader::read_section_payload(Section& section, const Packet& packet) {
    std::string_view payload = packet.payload;
    std::vector<std::string> complete;
    // Bytes of the open section, and of the sections that follow it in the same payload up
    // to the stuffing (0xFF) that ends them.
    const auto collect = [&](std::string_view bytes) {
        while (section.open && !bytes.empty()) {
            const std::size_t take =
                std::min(wanted_section_bytes(section.bytes) - section.bytes.size(), bytes.size());
            section.bytes.append(bytes.substr(0, take));
            bytes.remove_prefix(take);
            const std::size_t wanted = wanted_section_bytes(section.bytes);
            if (wanted > max_section_bytes) section.open = false;
            if (!section.open || section.bytes.size() < wanted) continue;
            complete.push_back(std::move(section.bytes));
            section.bytes.clear();
            section.open = !bytes.empty() && byte_at(bytes, 0) != 0xFF;
        }
        if (!section.open) section.bytes.clear();
    };
    if (packet.unit_start) {
        // pointer_field: how many bytes finish the section before a new one starts
        if (payload.empty()) return;
        const std::size_t pointer = byte_at(payload, 0);
        payload.remove_prefix(1);
        if (pointer > payload.size()) {
            section.open = false;
            section.bytes.clear();
            return;
        }
        collect(payload.substr(0, pointer));
        payload.remove_prefix(pointer);
        section.bytes.clear();
        section.open = true;
    }
    collect(payload);
    const std::uint16_t pid = section.pid;  // reading a PAT may add sections
    for (const auto& bytes : complete) read_section(pid, bytes);
}

void TsReader::read_section(std::uint16_t pid, std::string_view section) {
    // table_id, section_syntax_indicator, current_next_indicator, and the CRC at the end
    if (section.size() < 12 || (byte_at(section, 1) & 0x80) == 0 ||
        (byte_at(section, 5) & 0x01) == 0 || section_crc(section) != 0)
        return;
    const std::uint8_t table = byte_at(section, 0);
    if (pid == pat_pid && table == table_pat) read_program_association(section);
    if (pid != pat_pid && table == table_pmt) read_program_map(section);
    structure_read_ = structure_read_ || (pid == pat_pid ? table == table_pat : table == table_pmt);
}

void TsReader::read_program_association(std::string_view section) {
    if (programs_known_) return;
    programs_known_ = true;
    const std::size_t end = section.size() - 4;
    for (std::size_t at = 8; at + 4 <= end; at += 4) {
        const std::uint32_t program = be16(section, at);
        const auto pid = static_cast<std::uint16_t>(be16(section, at + 2) & 0x1FFF);
        const bool usable_pid = pid >= 0x10 && pid < 0x1FFF;
        // Program 0 names the network information table, not a program's map.
        if (program == 0 || !usable_pid || section_of(pid)) continue;
        if (sections_.size() > max_programs) break;
        sections_.push_back({.pid = pid});
    }
}

void TsReader::read_program_map(std::string_view section) {
    map_read_ = true;
    if (video_pid_) return;
    const std::size_t end = section.size() - 4;
    std::size_t at = 12 + (be16(section, 10) & 0x0FFF);  // after the program's descriptors
    for (; at + 5 <= end; at += 5 + (be16(section, at + 3) & 0x0FFF)) {
        const std::uint8_t stream_type = byte_at(section, at);
        if (stream_type != stream_type_h264 && stream_type != stream_type_h265) continue;
        video_pid_ = static_cast<std::uint16_t>(be16(section, at + 1) & 0x1FFF);
        video_.emplace(stream_type == stream_type_h264 ? VideoCodec::h264 : VideoCodec::h265);
        return;
    }
}

void TsReader::read_video_payload(const Packet& packet) {
    if (last_continuity_) {
        if (packet.continuity == *last_continuity_) return;  // a packet sent twice
        if (packet.continuity != ((*last_continuity_ + 1) & 0x0F)) {
            video_->lose_track();
            in_pes_ = false;
        }
    }
    last_continuity_ = packet.continuity;
    if (packet.unit_start) {
        in_pes_ = true;
        pes_header_.clear();
        pes_header_read_ = false;
    }
    if (!in_pes_) return;
    std::string_view payload = packet.payload;
    // The PES header (nine bytes and as many more as its last one says) may run on into the
    // next packet.
    while (!pes_header_read_ && !payload.empty()) {
        const std::size_t wanted = pes_header_.size() < 9 ? 9 : 9 + byte_at(pes_header_, 8);
        const std::size_t take = std::min(wanted - pes_header_.size(), payload.size());
        pes_header_.append(payload.substr(0, take));
        payload.remove_prefix(take);
        if (pes_header_.size() < 9) continue;
        if (!carries_elementary_stream(pes_header_)) {
            in_pes_ = false;
            return;
        }
        pes_header_read_ = pes_header_.size() == 9 + std::size_t{byte_at(pes_header_, 8)};
    }
    if (pes_header_read_) video_->feed(payload);
}

}  // namespace strevo
