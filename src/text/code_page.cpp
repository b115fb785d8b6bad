/*
 * Converts between the program's code-page texts, UTF-16 and UTF-8, with every conversion going
 * through UTF-16 and cutting its input at the first zero byte or unit. The program code page is a
 * process-wide atomic, and a code page argument of 0 means that page. Around the conversions sit
 * the page-text clean-up, query-string percent-encoding, a strict UTF-16-bytes to UTF-8 decoder
 * and a UTF-8 validator.
 */
#include "text/code_page.h"

#include <atomic>
#include <optional>
#include <string>
#include <utility>

#include "platform/code_page_backend.h"
#include "platform/utf8.h"

namespace strevo {
namespace {

std::atomic<int> current_code_page{code_page_gbk};

std::u16string_view up_to_zero_unit(std::u16string_view utf16) {
    const auto end = utf16.find(u'\0');
    return end == std::u16string_view::npos ? utf16 : utf16.substr(0, end);
}

int resolved(int code_page) { return code_page == 0 ? program_code_page() : code_page; }

}  // namespace

void set_program_code_page(int code_page) { current_code_page = code_page; }
int program_code_page() { return current_code_page; }

std::string_view as_text(std::string_view bytes) {
    const auto end = bytes.find('\0');
    return end == std::string_view::npos ? bytes : bytes.substr(0, end);
}

std::u16string multibyte_to_utf16(std::string_view bytes, int code_page) {
    const std::string_view input = as_text(bytes);
    if (input.empty()) return {};
    std::optional<std::u16string> result = code_page_to_utf16(input, resolved(code_page));
    // A failed conversion yields an empty string, the same as empty input; callers cannot tell the
    // two apart.
    if (!result) return {};
    return std::move(*result);
}

Bytes utf16_to_multibyte(std::u16string_view utf16, int code_page) {
    const std::u16string_view input = up_to_zero_unit(utf16);
    if (input.empty()) return {};
    return utf16_to_code_page(input, resolved(code_page)).value_or(Bytes());
}

std::u16string text_to_utf16(std::string_view text) {
    return multibyte_to_utf16(text, program_code_page());
}

std::string utf16_to_text(std::u16string_view utf16, int code_page) {
    return std::string(as_text(utf16_to_multibyte(utf16, code_page)));
}

Bytes text_to_utf8(std::string_view text) {
    return utf16_to_multibyte(text_to_utf16(text), code_page_utf8);
}

std::string utf8_to_text(std::string_view utf8) {
    return utf16_to_text(multibyte_to_utf16(utf8, code_page_utf8), program_code_page());
}

namespace {

// The spaces of Unicode other than the ASCII blank and the ideographic space.
bool is_foreign_space(char16_t unit) {
    return unit == 0x00A0 || unit == 0x1680 || (unit >= 0x2000 && unit <= 0x200A) || unit == 0x202F ||
           unit == 0x205F;
}

}  // namespace

std::string utf8_page_to_text(std::string_view utf8) {
    std::u16string utf16 = multibyte_to_utf16(utf8, code_page_utf8);
    for (char16_t& unit : utf16) {
        if (unit >= 0x0080 && unit <= 0x009F) {
            unit = 0x001A;
        } else if (is_foreign_space(unit)) {
            unit = u' ';
        }
    }
    return utf16_to_text(utf16, program_code_page());
}

std::string url_encode(std::string_view text, bool keep_unreserved, bool as_utf8) {
    const Bytes bytes = as_utf8 ? text_to_utf8(text) : Bytes(as_text(text));
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string result;
    result.reserve(bytes.size() * 3);
    for (const unsigned char byte : bytes) {
        // The kept set is ' ( ) * (0x27 to 0x2A), - and ., digits, ASCII letters and _; a blank is
        // never in it, so it always becomes +.
        const bool kept = (byte >= 0x27 && byte <= 0x2A) || byte == 0x2D || byte == 0x2E ||
                          (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
                          (byte >= 'a' && byte <= 'z') || byte == '_';
        // Zero bytes are dropped rather than encoded.
        if (byte == 0) continue;
        if (keep_unreserved && kept) {
            result += static_cast<char>(byte);
        } else if (byte == ' ') {
            result += '+';
        } else {
            // Each other byte becomes % and two uppercase hex digits, high nibble first: 0xD6
            // gives %D6.
            result += '%';
            result += hex[byte >> 4];
            result += hex[byte & 0x0F];
        }
    }
    return result;
}

// Always converts to code page 936, whatever the program code page is set to.
std::string gbk(std::string_view utf8) {
    return utf16_to_text(multibyte_to_utf16(utf8, code_page_utf8), code_page_gbk);
}

std::optional<std::string> utf16_to_utf8(std::string_view bytes, bool big_endian) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    const auto unit = [&](size_t i) -> char32_t {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        return big_endian ? (first << 8) | second : (second << 8) | first;
    };
    std::string utf8;
    for (size_t i = 0; i < bytes.size(); i += 2) {
        char32_t c = unit(i);
        // A low surrogate with no high surrogate before it fails the whole decode.
        if (c >= 0xDC00 && c <= 0xDFFF) return std::nullopt;
        if (c >= 0xD800 && c <= 0xDBFF) {
            // A high surrogate needs two more bytes holding a low surrogate; at the end of the
            // input it fails.
            if (i + 3 >= bytes.size()) return std::nullopt;
            const char32_t low = unit(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
            // For example D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        append_utf8(utf8, c);
    }
    return utf8;
}

bool is_valid_utf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // The lead byte gives the length; C0, C1 and F5 to FF give 0 and fail, as do bare
        // continuation bytes 80 to BF.
        const size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                            : lead >= 0xF0 && lead <= 0xF4  ? 4 : 0;
        if (length == 0 || i + length > bytes.size()) return false;
        // The second byte's range rules out overlong forms, surrogates and code points past U+10FFFF.
        const auto second = length > 1 ? static_cast<unsigned char>(bytes[i + 1]) : 0x80;
        const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
        // For example ED A0 80 would encode the surrogate U+D800 and fails because A0 exceeds ED's
        // limit of 9F.
        const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
        if (length > 1 && (second < low || second > high)) return false;
        for (size_t k = 2; k < length; ++k) {
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

}  // namespace strevo
