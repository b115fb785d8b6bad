// The variable-length integers of EBML (Matroska and WebM): an element's ID and its data size
// are each 1 to 8 bytes, the count of leading zero bits in the first byte saying how many.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "media/byte_order.h"

namespace strevo {

struct EbmlNumber {
    std::uint64_t value = 0;
    std::size_t length = 0;
    bool unknown = false;  // a size of all ones: the element runs until its parent's next child
};

// How many bytes the number that starts with this byte takes; 0 for a first byte of zero,
// which no number of up to 8 bytes starts with.
inline std::size_t ebml_length(std::uint8_t first) {
    for (std::size_t length = 1; length <= 8; ++length)
        if ((first & (0x80 >> (length - 1))) != 0) return length;
    return 0;
}

// The number at the start of bytes, which hold at least ebml_length(first byte) of them.
// An ID keeps its length marker (IDs are written with it: 0x1A45DFA3); a size drops it.
inline EbmlNumber ebml_number(std::string_view bytes, bool keep_marker) {
    EbmlNumber number;
    number.length = ebml_length(byte_at(bytes, 0));
    const std::uint64_t marker = std::uint64_t{1} << (7 * number.length);
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < number.length; ++i) value = value << 8 | byte_at(bytes, i);
    const std::uint64_t without_marker = value & (marker - 1);
    number.unknown = !keep_marker && without_marker == marker - 1;
    number.value = keep_marker ? value : without_marker;
    return number;
}

// An unsigned integer element's data (0 to 8 bytes, big-endian).
inline std::uint64_t ebml_unsigned(std::string_view data) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < data.size() && i < 8; ++i) value = value << 8 | byte_at(data, i);
    return value;
}

}  // namespace strevo
