// Conversions between the bytes of a Windows code page (936, 65001 for UTF-8, ...) and
// UTF-16, with no terminator on either side. Both platforms give the same result:
// - a byte sequence the code page does not define becomes U+FFFD (a lead byte alone, or
//   with a trail byte that cannot follow it: the trail byte is read again on its own);
// - 0x80 is the euro sign and 0xFF is U+F8F5, both ways, as Windows' own table has them;
// - a character the code page lacks becomes "?", and so does a lone surrogate;
// - an invisible formatting character the code page lacks (a soft hyphen, a zero-width
//   space, a direction mark, a variation selector: Unicode's default-ignorable code points)
//   is left out rather than shown as "?".
// An unknown code page gives nothing (std::nullopt).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace strevo {

std::optional<std::u16string> code_page_to_utf16(std::string_view bytes, int code_page);
std::optional<std::string> utf16_to_code_page(std::u16string_view utf16, int code_page);

// Whether a code point is one of Unicode's default-ignorable code points, which a code page
// that lacks them leaves out.
bool is_default_ignorable(char32_t code_point);

}  // namespace strevo
