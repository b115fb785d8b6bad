// How code page 936 splits a text into characters.
//
// A lead byte (0x81 to 0xFE) followed by a trail byte (0x40 to 0xFE, except 0x7F) is one
// double-byte character; every other byte stands alone. 0x80 (the euro sign) and 0xFF are
// single bytes, not lead bytes. A lead byte before a byte that cannot follow it, or at the
// very end, stands alone too: the converters read it so, and the byte after it is a
// character of its own (a "/" after a stray lead byte is still a "/").
#pragma once

#include <cstddef>
#include <string_view>

namespace strevo {

constexpr bool is_lead_byte(char byte) {
    const auto b = static_cast<unsigned char>(byte);
    return b >= 0x81 && b <= 0xFE;
}

constexpr bool is_trail_byte(char byte) {
    const auto b = static_cast<unsigned char>(byte);
    return b >= 0x40 && b <= 0xFE && b != 0x7F;
}

// 1 or 2: the bytes of the character that begins at i (i < text.size()).
constexpr size_t char_width(std::string_view text, size_t i) {
    return is_lead_byte(text[i]) && i + 1 < text.size() && is_trail_byte(text[i + 1]) ? 2 : 1;
}

}  // namespace strevo
