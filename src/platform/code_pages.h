// The code pages of the program's texts, and how code page 936 splits bytes into
// characters: the facts every layer needs, written once.
//
// A lead byte (0x81 to 0xFE) followed by a trail byte (0x40 to 0xFE, except 0x7F) is one
// double-byte character; every other byte stands alone. 0x80 (the euro sign) and 0xFF are
// single bytes, not lead bytes.
#pragma once

namespace strevo {

// Windows' numbers of the two code pages the program uses.
inline constexpr int code_page_gbk = 936;
inline constexpr int code_page_utf8 = 65001;

constexpr bool is_lead_byte(char byte) {
    const auto b = static_cast<unsigned char>(byte);
    return b >= 0x81 && b <= 0xFE;
}

constexpr bool is_trail_byte(char byte) {
    const auto b = static_cast<unsigned char>(byte);
    return b >= 0x40 && b <= 0xFE && b != 0x7F;
}

}  // namespace strevo
