// What a control character is in the program's texts, and the rules built on it.
//
// In a code-page-936 text the control characters are the C0 controls (0x00 to 0x1F) and
// DEL (0x7F). The C1 controls (U+0080 to U+009F) have no form of their own there: the bytes
// 0x81 to 0x9F lead double-byte characters. A web page's text brings them in as SUB (0x1A),
// itself a control, so every rule below sees them too (see utf8_page_to_text).
#pragma once

#include <string>
#include <string_view>

namespace strevo {

constexpr bool is_control_character(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

bool has_control_character(std::string_view text);

// The text with its control characters left out; nothing else changes.
std::string without_control_characters(std::string_view text);

// Whether the text's last character is a space: the ASCII blank or the ideographic space
// (A1 A1). The other spaces of Unicode reach a page's text as ASCII blanks.
bool ends_in_space(std::string_view text);

}  // namespace strevo
