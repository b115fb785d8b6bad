// Code pages through the system's own conversions, made to agree with ICU's "windows-936"
// where Windows differs: 0xFF, invalid sequences, default-ignorable characters and lone
// surrogates.
#include "platform/code_page_backend.h"

#include <windows.h>

#include "platform/code_pages.h"

namespace strevo {
namespace {

constexpr char16_t private_use_ff = 0xF8F5;  // what Windows' table has for the byte 0xFF
constexpr char16_t replacement_character = 0xFFFD;

bool is_known(int code_page) { return code_page == CP_UTF8 || IsValidCodePage(code_page); }

std::optional<std::u16string> whole_to_utf16(std::string_view bytes, int code_page, DWORD flags) {
    const int size = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(code_page, flags, bytes.data(), size, nullptr, 0);
    if (length <= 0) return std::nullopt;
    std::u16string result(static_cast<size_t>(length), u'\0');
    MultiByteToWideChar(code_page, flags, bytes.data(), size, reinterpret_cast<wchar_t*>(result.data()), length);
    return result;
}

// One character at a time, for text that holds something the code page does not define.
std::u16string double_byte_to_utf16(std::string_view bytes, int code_page) {
    std::u16string result;
    for (size_t at = 0; at < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte == 0xFF && code_page == code_page_gbk) {
            result += private_use_ff;
            ++at;
        } else if (is_lead_byte(bytes[at]) && at + 1 < bytes.size()) {
            const auto pair = whole_to_utf16(bytes.substr(at, 2), code_page, MB_ERR_INVALID_CHARS);
            if (pair && pair->size() == 1) {
                result += *pair;
                at += 2;
            } else {
                result += replacement_character;
                ++at;
            }
        } else if (is_lead_byte(bytes[at])) {
            result += replacement_character;
            ++at;
        } else {
            const auto single = whole_to_utf16(bytes.substr(at, 1), code_page, MB_ERR_INVALID_CHARS);
            result += single ? *single : std::u16string(1, replacement_character);
            ++at;
        }
    }
    return result;
}

bool is_high_surrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Lone surrogates become "?". For a code page other than UTF-8, default-ignorable
// characters are left out (none of them is in code page 936), and a character beyond the
// first plane, which the code page lacks, is one "?" (Windows writes one per unit).
std::u16string prepared_for(std::u16string_view utf16, int code_page) {
    std::u16string result;
    result.reserve(utf16.size());
    for (size_t at = 0; at < utf16.size(); ++at) {
        const char16_t unit = utf16[at];
        if (is_high_surrogate(unit) && at + 1 < utf16.size() && is_low_surrogate(utf16[at + 1])) {
            const char32_t code_point = 0x10000 + ((unit - 0xD800) << 10) + (utf16[at + 1] - 0xDC00);
            if (code_page == CP_UTF8) {
                result += unit;
                result += utf16[at + 1];
            } else if (!is_default_ignorable(code_point)) {
                result += u'?';
            }
            ++at;
        } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
            result += u'?';
        } else if (code_page == CP_UTF8 || !is_default_ignorable(unit)) {
            result += unit;
        }
    }
    return result;
}

std::string whole_from_utf16(std::u16string_view utf16, int code_page) {
    if (utf16.empty()) return {};
    const auto* wide = reinterpret_cast<const wchar_t*>(utf16.data());
    const int size = static_cast<int>(utf16.size());
    // UTF-8 takes no flags and no default character; every other code page writes "?" for
    // what it lacks instead of a look-alike ("²" is no "2").
    const DWORD flags = code_page == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const char* default_char = code_page == CP_UTF8 ? nullptr : "?";
    const int length = WideCharToMultiByte(code_page, flags, wide, size, nullptr, 0, default_char, nullptr);
    if (length <= 0) return {};
    std::string result(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(code_page, flags, wide, size, result.data(), length, default_char, nullptr);
    return result;
}

}  // namespace

std::optional<std::u16string> code_page_to_utf16(std::string_view bytes, int code_page) {
    if (!is_known(code_page)) return std::nullopt;
    if (bytes.empty()) return std::u16string();
    if (code_page == CP_UTF8) return whole_to_utf16(bytes, code_page, 0);
    if (auto whole = whole_to_utf16(bytes, code_page, MB_ERR_INVALID_CHARS)) return whole;
    return double_byte_to_utf16(bytes, code_page);
}

std::optional<std::string> utf16_to_code_page(std::u16string_view utf16, int code_page) {
    if (!is_known(code_page)) return std::nullopt;
    const std::u16string prepared = prepared_for(utf16, code_page);
    if (code_page != code_page_gbk) return whole_from_utf16(prepared, code_page);
    std::string result;
    std::u16string_view rest = prepared;
    for (size_t at = rest.find(private_use_ff); at != std::u16string_view::npos; at = rest.find(private_use_ff)) {
        result += whole_from_utf16(rest.substr(0, at), code_page);
        result += '\xFF';
        rest.remove_prefix(at + 1);
    }
    return result + whole_from_utf16(rest, code_page);
}

}  // namespace strevo
