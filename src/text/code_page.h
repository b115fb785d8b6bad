// Code pages of the program's texts and the conversions at their edges.
//
// Every text inside the program is a std::string of code-page-936 (GBK) bytes. A "text"
// ends at its first zero byte; a byte buffer (Bytes) may hold zero bytes. A UTF-16 text as
// produced here holds no zero unit (std::u16string::c_str() gives the terminated form);
// consumers stop at the first zero unit.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/code_pages.h"

namespace strevo {

using Bytes = std::string;

// The process-wide code page of all texts; set to 936 at start-up.
void set_program_code_page(int code_page);
int program_code_page();

// The bytes of a buffer up to its first zero byte.
std::string_view as_text(std::string_view bytes);

std::u16string text_to_utf16(std::string_view text);
std::u16string multibyte_to_utf16(std::string_view bytes, int code_page);
Bytes utf16_to_multibyte(std::u16string_view utf16, int code_page);
std::string utf16_to_text(std::u16string_view utf16, int code_page);
Bytes text_to_utf8(std::string_view text);
std::string utf8_to_text(std::string_view utf8);
// A web page's UTF-8 as a text, keeping what matters about the characters code page 936 has
// no form for where they would otherwise all be "?": a C1 control (U+0080 to U+009F) becomes
// SUB (0x1A), still a control; a space (the no-break space, the typographic spaces) becomes
// the ASCII blank, still a space. The ideographic space has a form of its own and keeps it.
std::string utf8_page_to_text(std::string_view utf8);
// UTF-16 bytes (after their byte-order mark) as UTF-8, zero units and all; none for an odd
// number of bytes or a lone surrogate. For files, where a bad unit means the file is not
// text, not a character to replace.
std::optional<std::string> utf16_to_utf8(std::string_view bytes, bool big_endian);
// Whether the bytes are well-formed UTF-8: no stray or missing continuation byte, no
// overlong form, no surrogate, nothing past U+10FFFF.
bool is_valid_utf8(std::string_view bytes);

// Percent-encoding for a query string: a blank becomes "+", every other byte outside the
// kept set becomes %XX. keep_unreserved keeps letters, digits and ' ( ) * - . _ as they are;
// as_utf8 encodes the text's UTF-8 bytes instead of its code-page-936 bytes.
std::string url_encode(std::string_view text, bool keep_unreserved = false, bool as_utf8 = false);

// A UTF-8 source literal as a code-page-936 text; for constants, converted once.
std::string gbk(std::string_view utf8);

}  // namespace strevo
