/*
 * Decides from a body's first bytes which media container or stream it is, that it is none, or how
 * many bytes from the start are still needed. recognise_media dispatches on the first byte to one
 * rule per format. Each rule returns not_media as soon as a check fails, undecided with a
 * wanted_bytes count while bytes it needs are missing, and a kind once its checks pass. short_of,
 * one_more and signature_check carry the shared rule that a complete body is never left undecided.
 * A rule wanting more than max_recognition_bytes becomes not_media in recognise_media, or a plain
 * kind in the ID3 and MP4 walks.
 */
#include "media/media_kind.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "media/byte_order.h"
#include "media/ebml.h"
#include "media/mpeg_audio.h"
#include "media/ts_packet.h"

namespace strevo {
namespace {

constexpr Recognition not_media{MediaKind::not_media};

// When head is shorter than `bytes`: undecided, wanting them, or not media when no more come.
std::optional<Recognition> short_of(std::string_view head, std::size_t bytes, bool complete) {
    // nullopt means head holds the bytes and the caller goes on. With 5 bytes of head and 10
    // wanted, the result is undecided wanting 10, or not_media when complete.
    if (head.size() >= bytes) return std::nullopt;
    if (complete) return not_media;
    return Recognition{MediaKind::undecided, bytes};
}

// The next byte, for a rule that checks each byte as it comes.
std::optional<Recognition> one_more(std::string_view head, bool complete) {
    // Asks for exactly the byte after head; the result always holds a value, since head is always
    // short of its own size plus one.
    return short_of(head, head.size() + 1, complete);
}

// A fixed signature at the start, ruled out by its first byte that differs.
std::optional<Recognition> signature_check(std::string_view head, std::string_view signature,
                                           bool complete) {
    const auto seen = head.substr(0, signature.size());
    // Each byte is checked as it arrives: for "ID3", a head of "IX" fails at its second byte,
    // while "I" alone wants a second byte. nullopt means the whole signature matched.
    if (!signature.starts_with(seen)) return not_media;
    if (seen.size() < signature.size()) return one_more(head, complete);
    return std::nullopt;
}

// ---- MPEG-TS ---------------------------------------------------------------------------

constexpr std::size_t ts_packets_wanted = 3;

Recognition recognise_ts(std::string_view head, bool complete) {
    std::size_t next_sync = 0;
    // Checks the sync byte at 0 and at each packet-size step, over the bytes present and at most
    // three packets.
    for (; next_sync < head.size() && next_sync < ts_packets_wanted * ts_packet_size;
         next_sync += ts_packet_size)
        if (byte_at(head, next_sync) != ts_sync_byte) return not_media;
    if (next_sync == ts_packets_wanted * ts_packet_size) return {MediaKind::mpeg_ts};
    // With 200 bytes seen, the syncs at 0 and 188 have passed and the next to check is at 376, so
    // 377 bytes are asked for.
    if (!complete) return {MediaKind::undecided, next_sync + 1};
    // A complete body shorter than three packets passes only when it ends on a packet boundary:
    // 376 bytes do, 200 do not.
    const bool whole_packets = !head.empty() && head.size() % ts_packet_size == 0;
    return whole_packets ? Recognition{MediaKind::mpeg_ts} : not_media;
}

// ---- AAC ADTS --------------------------------------------------------------------------

constexpr std::uint32_t adts_frequencies = 13;  // sampling_frequency_index 0 to 12

// The 12-bit sync and layer 0, as far as the bytes reach.
bool could_be_adts_sync(std::string_view bytes) {
    // Only the bytes present are checked, so 0xFF alone could still be a sync.
    if (!bytes.empty() && byte_at(bytes, 0) != 0xFF) return false;
    // The mask 0xF6 keeps the four sync bits and the two layer bits and leaves the version bit and
    // protection_absent free; these six bits must read 1111 and 00.
    return bytes.size() < 2 || (byte_at(bytes, 1) & 0xF6) == 0xF0;
}

Recognition recognise_adts_at(std::string_view head, std::size_t at, bool complete) {
    if (auto decided = short_of(head, at + 1, complete)) return *decided;
    const auto frame = head.substr(at);
    if (!could_be_adts_sync(frame)) return not_media;
    // The sampling-frequency index is bits 5 to 2 of the third byte; 13 and up are refused before
    // any later byte is read.
    if (frame.size() >= 3 && ((byte_at(frame, 2) >> 2) & 0x0F) >= adts_frequencies)
        return not_media;
    if (frame.size() < 3) return *one_more(head, complete);
    // The seven bytes of the fixed header are needed before the frame length can be read.
    if (auto decided = short_of(head, at + 7, complete)) return *decided;
    const std::size_t header = (byte_at(frame, 1) & 1) != 0 ? 7 : 9;  // protection_absent
    // The 13 bits above the low 5 bits of bytes 3 to 5 hold the frame length, header included.
    const std::size_t length = (be24(frame, 3) >> 5) & 0x1FFF;
    // A length shorter than the header could not hold it.
    if (length < header) return not_media;
    const std::size_t next = at + length;
    // The next frame's sync is checked on whatever bytes are present at its place; when it lies
    // past head the check sees nothing and passes. A 371-byte frame at 0 with 100 bytes seen asks
    // for 373.
    if (!could_be_adts_sync(head.substr(std::min(next, head.size()), 2))) return not_media;
    // A complete body decides ADTS from one frame when the next frame's place lies beyond it.
    if (head.size() >= next + 2 || complete) return {MediaKind::adts};
    return {MediaKind::undecided, next + 2};
}

// ---- MPEG audio ------------------------------------------------------------------------

Recognition recognise_mpeg_audio_at(std::string_view head, std::size_t at, bool complete) {
    if (auto decided = short_of(head, at + 4, complete)) return *decided;
    // mpeg_audio_frame reads the 4-byte header at `at` and gives its frame length and stream_bits,
    // or nothing.
    const auto frame = mpeg_audio_frame(head.substr(at, 4));
    if (!frame) return not_media;
    const std::size_t next = at + frame->length;
    // The next header lies past head: a complete body is MP3 on one frame, otherwise that header's
    // four bytes are asked for.
    if (head.size() < next + 4) {
        if (complete) return {MediaKind::mp3};
        return {MediaKind::undecided, next + 4};
    }
    const auto following = mpeg_audio_frame(head.substr(next, 4));
    // The second header must parse and have the same stream_bits as the first.
    return following && following->stream_bits == frame->stream_bits ? Recognition{MediaKind::mp3}
                                                                     : not_media;
}

// ADTS and MPEG audio share the first 11 bits of their sync; ADTS has 12 and layer 0.
Recognition recognise_audio_at(std::string_view head, std::size_t at, bool complete) {
    if (auto decided = short_of(head, at + 1, complete)) return *decided;
    if (byte_at(head, at) != 0xFF) return not_media;
    if (auto decided = short_of(head, at + 2, complete)) return *decided;
    // Bits 2 and 1 of the second byte are the layer: 00 goes to ADTS, any other value to MPEG
    // audio.
    if ((byte_at(head, at + 1) & 0x06) == 0) return recognise_adts_at(head, at, complete);
    return recognise_mpeg_audio_at(head, at, complete);
}

// An ID3v2 tag (header, syncsafe size, optional footer), then ADTS or MPEG audio.
Recognition recognise_id3_then_audio(std::string_view head, bool complete) {
    if (auto decided = signature_check(head, "ID3", complete)) return *decided;
    if (auto decided = short_of(head, 10, complete)) return *decided;
    // The version at byte 3 must be 2 to 4, and byte 4 must not be 0xFF.
    const std::uint8_t version = byte_at(head, 3);
    const std::uint8_t flags = byte_at(head, 5);
    std::size_t size = 0;
    // Each size byte holds 7 bits with its top bit clear. Bytes 00 00 02 01 give 2 << 7 | 1 = 257,
    // so without a footer the audio starts at 10 + 257 = 267.
    for (std::size_t i = 6; i < 10; ++i) {
        if ((byte_at(head, i) & 0x80) != 0) return not_media;
        size = size << 7 | byte_at(head, i);
    }
    if (version < 2 || version > 4 || byte_at(head, 4) == 0xFF) return not_media;
    // Flag 0x10 adds a 10-byte footer after the tag.
    const std::size_t footer = (flags & 0x10) != 0 ? 10 : 0;
    const std::size_t audio = 10 + size + footer;
    // Frames that come too late to be read: a tag this long (cover art) is an MP3 file's.
    if (audio + 2 > max_recognition_bytes) return {MediaKind::mp3};
    const Recognition after = recognise_audio_at(head, audio, complete);
    // A frame whose following header lies past the limit cannot be confirmed, so the tag alone
    // decides.
    if (after.kind == MediaKind::undecided && after.wanted_bytes > max_recognition_bytes)
        return {MediaKind::mp3};
    return after;
}

// ---- MP4 --------------------------------------------------------------------------

// A first box larger than this is taken for bytes that only look like a box header.
constexpr std::uint64_t max_first_box = 256u << 20;
constexpr std::size_t max_brand_box = 1024;

bool is_four_cc(std::string_view bytes) {
    // Printable ASCII only; with a signed char, bytes from 0x80 up are negative and fail the first
    // test.
    for (const char c : bytes)
        if (c < 0x20 || c > 0x7E) return false;
    return bytes.size() == 4;
}

Recognition box_contents_check(std::string_view head, std::string_view type, std::uint64_t size,
                               std::size_t header, bool complete) {
    // have(n) checks whether the n bytes after the box header are present.
    const auto have = [&](std::size_t bytes) { return short_of(head, header + bytes, complete); };
    if (type == "ftyp" || type == "styp") {  // major brand, minor version, compatible brands
        // These boxes hold an 8-byte brand and version, then 4-byte brands. A 24-byte ftyp with an
        // 8-byte header holds the major brand, the minor version and two compatible brands. Only
        // the major brand is checked for printable characters.
        if (size < header + 8 || size > max_brand_box || (size - header) % 4 != 0) return not_media;
        if (auto decided = have(4)) return *decided;
        return is_four_cc(head.substr(header, 4)) ? Recognition{MediaKind::fmp4} : not_media;
    }
    if (type == "moov" || type == "moof") {  // a first child box that fits inside
        if (size < header + 8) return not_media;
        if (auto decided = have(8)) return *decided;
        const std::uint32_t child = be32(head, header);
        // The first child must be at least a box header and must end within its parent.
        const bool fits = child >= 8 && child <= size - header;
        return fits && is_four_cc(head.substr(header + 4, 4)) ? Recognition{MediaKind::fmp4}
                                                              : not_media;
    }
    // sidx and emsg: full boxes of version 0 or 1
    if (size < header + 12) return not_media;
    if (auto decided = have(1)) return *decided;
    return byte_at(head, header) <= 1 ? Recognition{MediaKind::fmp4} : not_media;
}

// An ftyp or moov first: the file's boxes, and the moov's children, as far as they tell a
// fragmented file from a plain one.
Recognition walk_boxes(std::string_view head, bool complete) {
    constexpr Recognition plain{MediaKind::mp4};
    // The bytes up to `bytes`: undecided while they may come; a plain file's when they come
    // too late or never.
    const auto need = [&](std::uint64_t bytes) -> std::optional<Recognition> {
        if (head.size() >= bytes) return std::nullopt;
        // Past the limit, the rest of the file cannot be read in time, so it counts as plain.
        if (complete || bytes > max_recognition_bytes) return plain;
        return Recognition{MediaKind::undecided, static_cast<std::size_t>(bytes)};
    };
    std::uint64_t at = 0;
    std::uint64_t moov_end = 0;  // while in the moov: where it ends
    for (;;) {
        if (auto decided = need(at + 8)) return *decided;
        // Each box starts with a 32-bit size and a type; size 1 moves the size to a 64-bit field
        // after the type.
        const auto type = head.substr(static_cast<std::size_t>(at) + 4, 4);
        std::uint64_t size = be32(head, static_cast<std::size_t>(at));
        std::uint64_t header = 8;
        if (size == 1) {
            if (auto decided = need(at + 16)) return *decided;
            size = be64(head, static_cast<std::size_t>(at) + 8);
            header = 16;
        }
        const bool in_moov = moov_end != 0;
        // Inside the moov a child may reach no further than the moov's end; at the top level the
        // only bound is the 64-bit range. Room is measured past `at`, so at + size cannot
        // overflow.
        const std::uint64_t room = in_moov ? moov_end - at : UINT64_MAX - at;
        // At the top level, size 0 spans the whole range, so any box but moof, mdat or moov then
        // ends the walk as plain.
        if (size == 0) size = room;  // to the end of its parent
        if (size < header || size > room) return plain;
        // The first mvex inside the moov, or the first top-level moof, decides fragmented MP4.
        if ((in_moov && type == "mvex") || (!in_moov && type == "moof")) return {MediaKind::fmp4};
        // Media data before any moof or mvex belongs to a plain file with its media first.
        if (!in_moov && type == "mdat") return plain;
        // Descends into the moov: moov_end marks its end, and `at` moves to its first child.
        if (!in_moov && type == "moov") {
            moov_end = at + size;
            at += header;
        } else {
            // A box that ends past the readable bytes hides whatever follows it, so the file is
            // taken as plain.
            if (size > max_recognition_bytes) return plain;
            at += size;
        }
        // This can only hold inside the moov, as moov_end stays 0 outside it and `at` is past 0.
        // An ftyp of 24 bytes then a 1000-byte moov gives moov_end 1024 and a first child at 32.
        // Children filling those 992 bytes without an mvex end as plain.
        if (at == moov_end) return plain;  // a moov without an mvex
    }
}

Recognition recognise_box(std::string_view head, bool complete) {
    // (max_first_box - 1) >> 24 is the largest first byte that a 32-bit size up to the cap can
    // have, so a larger one refuses the box at once. A 64-bit size starts with 0 and passes.
    if (byte_at(head, 0) > (max_first_box - 1) >> 24) return not_media;
    if (auto decided = short_of(head, 4, complete)) return *decided;
    const auto type = head.substr(4, 4);
    constexpr std::array<std::string_view, 6> first_boxes = {"ftyp", "styp", "moof",
                                                             "sidx", "moov", "emsg"};
    // Compares the type bytes seen so far with each name's start, so "mo" still matches moof and
    // moov, while "mx" is refused at its second byte.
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
    const Recognition first = box_contents_check(head, type, size, header, complete);
    // Only ftyp and moov are walked, from offset 0 again; the other first boxes decide from their
    // contents alone.
    if (first.kind != MediaKind::fmp4 || (type != "ftyp" && type != "moov")) return first;
    return walk_boxes(head, complete);
}

// ---- Matroska and WebM -----------------------------------------------------------------

constexpr std::size_t max_ebml_header = 4096;
constexpr std::uint64_t ebml_doc_type = 0x4282;

Recognition recognise_ebml(std::string_view head, bool complete) {
    if (auto decided = signature_check(head, "\x1A\x45\xDF\xA3", complete)) return *decided;
    if (auto decided = short_of(head, 5, complete)) return *decided;
    // ebml_length gives the byte length of the variable-length number this byte starts; a length
    // of 0 is refused.
    const std::size_t size_length = ebml_length(byte_at(head, 4));
    if (size_length == 0) return not_media;
    if (auto decided = short_of(head, 4 + size_length, complete)) return *decided;
    const EbmlNumber size = ebml_number(head.substr(4), false);
    if (size.unknown || size.value > max_ebml_header) return not_media;
    const std::size_t end = 4 + size_length + static_cast<std::size_t>(size.value);
    // The whole header must be present before its children are read.
    if (auto decided = short_of(head, end, complete)) return *decided;
    // The header's children: an ID and a size each, then the data.
    for (std::size_t at = 4 + size_length; at < end;) {
        const std::size_t id_length = ebml_length(byte_at(head, at));
        // An ID of 1 to 4 bytes, leaving room for at least one size byte before the header ends.
        if (id_length == 0 || id_length > 4 || at + id_length >= end) return not_media;
        const std::uint64_t id = ebml_number(head.substr(at), true).value;
        at += id_length;
        const std::size_t data_size_length = ebml_length(byte_at(head, at));
        if (data_size_length == 0 || at + data_size_length > end) return not_media;
        const EbmlNumber data_size = ebml_number(head.substr(at), false);
        at += data_size_length;
        // The element's data must end within the header.
        if (data_size.unknown || data_size.value > end - at) return not_media;
        const auto data = head.substr(at, static_cast<std::size_t>(data_size.value));
        at += data.size();
        if (id != ebml_doc_type) continue;
        // The first DocType child decides; its string is cut at its first NUL.
        const auto doc_type = data.substr(0, data.find('\0'));  // a string may be padded with NULs
        return doc_type == "matroska" || doc_type == "webm" ? Recognition{MediaKind::mkv}
                                                            : not_media;
    }
    // A header without a DocType child is taken for Matroska.
    return {MediaKind::mkv};
}

}  // namespace

Recognition recognise_media(std::string_view head, bool complete) {
    if (head.empty()) return complete ? not_media : Recognition{MediaKind::undecided, 1};
    Recognition recognition;
    // Any first byte not listed below is taken as the top byte of an MP4 box size.
    switch (byte_at(head, 0)) {
        case ts_sync_byte:
            recognition = recognise_ts(head, complete);
            break;
        case 'F':
            recognition = signature_check(head, std::string_view("FLV\x01", 4), complete)
                              .value_or(Recognition{MediaKind::flv});
            break;
        case 0xFF:
            recognition = recognise_audio_at(head, 0, complete);
            break;
        case 'I':
            recognition = recognise_id3_then_audio(head, complete);
            break;
        case 0x1A:
            recognition = recognise_ebml(head, complete);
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
