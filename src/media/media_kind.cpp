#include "media/media_kind.h"

#include <algorithm>
#include <array>
#include <optional>

#include "media/byte_order.h"
#include "media/ts_packet.h"

namespace strevo {
namespace {

constexpr Recognition not_media{MediaKind::not_media};

// When head is shorter than `bytes`: undecided, wanting them, or not media when no more come.
std::optional<Recognition> short_of(std::string_view head, std::size_t bytes, bool complete) {
    if (head.size() >= bytes) return std::nullopt;
    if (complete) return not_media;
    return Recognition{MediaKind::undecided, bytes};
}

// The next byte, for a rule that checks each byte as it comes.
std::optional<Recognition> one_more(std::string_view head, bool complete) {
    return short_of(head, head.size() + 1, complete);
}

// A fixed signature at the start, ruled out by its first byte that differs.
std::optional<Recognition> signature_check(std::string_view head, std::string_view signature,
                                           bool complete) {
    const auto seen = head.substr(0, signature.size());
    if (!signature.starts_with(seen)) return not_media;
    if (seen.size() < signature.size()) return one_more(head, complete);
    return std::nullopt;
}

// ---- MPEG-TS ---------------------------------------------------------------------------

constexpr std::size_t ts_packets_wanted = 3;

Recognition recognise_ts(std::string_view head, bool complete) {
    std::size_t next_sync = 0;
    for (; next_sync < head.size() && next_sync < ts_packets_wanted * ts_packet_size;
         next_sync += ts_packet_size)
        if (byte_at(head, next_sync) != ts_sync_byte) return not_media;
    if (next_sync == ts_packets_wanted * ts_packet_size) return {MediaKind::mpeg_ts};
    if (!complete) return {MediaKind::undecided, next_sync + 1};
    const bool whole_packets = !head.empty() && head.size() % ts_packet_size == 0;
    return whole_packets ? Recognition{MediaKind::mpeg_ts} : not_media;
}

// ---- AAC ADTS --------------------------------------------------------------------------

constexpr std::uint32_t adts_frequencies = 13;  // sampling_frequency_index 0 to 12

// The 12-bit sync and layer 0, as far as the bytes reach.
bool could_be_adts_sync(std::string_view bytes) {
    if (!bytes.empty() && byte_at(bytes, 0) != 0xFF) return false;
    return bytes.size() < 2 || (byte_at(bytes, 1) & 0xF6) == 0xF0;
}

Recognition recognise_adts_at(std::string_view head, std::size_t at, bool complete) {
    if (auto decided = short_of(head, at + 1, complete)) return *decided;
    const auto frame = head.substr(at);
    if (!could_be_adts_sync(frame)) return not_media;
    if (frame.size() >= 3 && ((byte_at(frame, 2) >> 2) & 0x0F) >= adts_frequencies)
        return not_media;
    if (frame.size() < 3) return *one_more(head, complete);
    if (auto decided = short_of(head, at + 7, complete)) return *decided;
    const std::size_t header = (byte_at(frame, 1) & 1) != 0 ? 7 : 9;  // protection_absent
    const std::size_t length = (be24(frame, 3) >> 5) & 0x1FFF;
    if (length < header) return not_media;
    const std::size_t next = at + length;
    if (!could_be_adts_sync(head.substr(std::min(next, head.size()), 2))) return not_media;
    if (head.size() >= next + 2 || complete) return {MediaKind::adts};
    return {MediaKind::undecided, next + 2};
}

// An ID3v2 tag (header, syncsafe size, optional footer), then ADTS.
Recognition recognise_id3_then_adts(std::string_view head, bool complete) {
    if (auto decided = signature_check(head, "ID3", complete)) return *decided;
    if (auto decided = short_of(head, 10, complete)) return *decided;
    const std::uint8_t version = byte_at(head, 3);
    const std::uint8_t flags = byte_at(head, 5);
    std::size_t size = 0;
    for (std::size_t i = 6; i < 10; ++i) {
        if ((byte_at(head, i) & 0x80) != 0) return not_media;
        size = size << 7 | byte_at(head, i);
    }
    if (version < 2 || version > 4 || byte_at(head, 4) == 0xFF) return not_media;
    const std::size_t footer = (flags & 0x10) != 0 ? 10 : 0;
    return recognise_adts_at(head, 10 + size + footer, complete);
}

// ---- fragmented MP4 --------------------------------------------------------------------

// A first box larger than this is taken for bytes that only look like a box header.
constexpr std::uint64_t max_first_box = 256u << 20;
constexpr std::size_t max_brand_box = 1024;

bool is_four_cc(std::string_view bytes) {
    for (const char c : bytes)
        if (c < 0x20 || c > 0x7E) return false;
    return bytes.size() == 4;
}

Recognition box_contents_check(std::string_view head, std::string_view type, std::uint64_t size,
                               std::size_t header, bool complete) {
    const auto have = [&](std::size_t bytes) { return short_of(head, header + bytes, complete); };
    if (type == "ftyp" || type == "styp") {  // major brand, minor version, compatible brands
        if (size < header + 8 || size > max_brand_box || (size - header) % 4 != 0) return not_media;
        if (auto decided = have(4)) return *decided;
        return is_four_cc(head.substr(header, 4)) ? Recognition{MediaKind::fmp4} : not_media;
    }
    if (type == "moov" || type == "moof") {  // a first child box that fits inside
        if (size < header + 8) return not_media;
        if (auto decided = have(8)) return *decided;
        const std::uint32_t child = be32(head, header);
        const bool fits = child >= 8 && child <= size - header;
        return fits && is_four_cc(head.substr(header + 4, 4)) ? Recognition{MediaKind::fmp4}
                                                              : not_media;
    }
    // sidx and emsg: full boxes of version 0 or 1
    if (size < header + 12) return not_media;
    if (auto decided = have(1)) return *decided;
    return byte_at(head, header) <= 1 ? Recognition{MediaKind::fmp4} : not_media;
}

Recognition recognise_box(std::string_view head, bool complete) {
    if (byte_at(head, 0) > (max_first_box - 1) >> 24) return not_media;
    if (auto decided = short_of(head, 4, complete)) return *decided;
    const auto type = head.substr(4, 4);
    constexpr std::array<std::string_view, 6> first_boxes = {"ftyp", "styp", "moof",
                                                             "sidx", "moov", "emsg"};
    const auto could_be = [&](std::string_view box) { return box.starts_with(type); };
    if (std::none_of(first_boxes.begin(), first_boxes.end(), could_be)) return not_media;
    if (type.size() < 4) return *one_more(head, complete);
    std::uint64_t size = be32(head, 0);
    std::size_t header = 8;
    if (size == 1) {  // a 64-bit size follows the type
        if (auto decided = short_of(head, 16, complete)) return *decided;
        size = be64(head, 8);
        header = 16;
    }
    if (size < header || size > max_first_box) return not_media;
    return box_contents_check(head, type, size, header, complete);
}

}  // namespace

Recognition recognise_media(std::string_view head, bool complete) {
    if (head.empty()) return complete ? not_media : Recognition{MediaKind::undecided, 1};
    Recognition recognition;
    switch (byte_at(head, 0)) {
        case ts_sync_byte:
            recognition = recognise_ts(head, complete);
            break;
        case 'F':
            recognition = signature_check(head, std::string_view("FLV\x01", 4), complete)
                              .value_or(Recognition{MediaKind::flv});
            break;
        case 0xFF:
            recognition = recognise_adts_at(head, 0, complete);
            break;
        case 'I':
            recognition = recognise_id3_then_adts(head, complete);
            break;
        default:
            recognition = recognise_box(head, complete);
            break;
    }
    if (recognition.kind == MediaKind::undecided &&
        recognition.wanted_bytes > max_recognition_bytes)
        return not_media;
    return recognition;
}

}  // namespace strevo
