// How code page 936 splits a text into characters (the byte rules are in
// platform/code_pages.h). A lead byte before a byte that cannot follow it, or at the very
// end, stands alone: the converters read it so, and the byte after it is a character of its
// own (a "/" after a stray lead byte is still a "/").
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/code_pages.h"

namespace strevo {

// 1 or 2: the bytes of the character that begins at i (i < text.size()).
constexpr size_t char_width(std::string_view text, size_t i) {
    return is_lead_byte(text[i]) && i + 1 < text.size() && is_trail_byte(text[i + 1]) ? 2 : 1;
}

}  // namespace strevo
