// The conversions of text/code_page.h over the Windows API, for the stand-alone window build
// only: the program's own code-page backend for Windows replaces this file once it builds.
#include <windows.h>

#include "text/code_page.h"

namespace strevo {
namespace {

// The program-wide code page, GBK until set_program_code_page changes it; a code_page of 0 passed
// to the conversions below means this value.
int current_code_page = code_page_gbk;

std::u16string_view up_to_zero_unit(std::u16string_view utf16) {
    const auto end = utf16.find(u'\0');
    return end == std::u16string_view::npos ? utf16 : utf16.substr(0, end);
}

}  // namespace

void set_program_code_page(int code_page) {
    current_code_page = code_page;
}
int program_code_page() {
    return current_code_page;
}

// Cuts the view at its first zero byte, so "ab\0cd" reads as "ab"; a view without one is returned
// whole.
std::string_view as_text(std::string_view bytes) {
    const auto end = bytes.find('\0');
    return end == std::string_view::npos ? bytes : bytes.substr(0, end);
}

std::u16string multibyte_to_utf16(std::string_view bytes, int code_page) {
    const std::string_view input = as_text(bytes);
    if (input.empty()) return {};
    std::u16string result(input.size() + 1, u'\0');
    // The output limit is input.size() units; a result needing more makes the call return 0, and
    // the function returns an empty string.
    const int length = MultiByteToWideChar(code_page == 0 ? current_code_page : code_page, 0,
                                           input.data(), static_cast<int>(input.size()),
                                           reinterpret_cast<wchar_t*>(result.data()),
                                           static_cast<int>(input.size()));
    if (length <= 0) return {};
    // The result keeps one trailing zero unit in its size: "ab" comes back with size 3, and
    // callers going through up_to_zero_unit drop it again.
    result.resize(static_cast<size_t>(length) + 1);
    result.back() = u'\0';
    return result;
}

Bytes utf16_to_multibyte(std::u16string_view utf16, int code_page) {
    const std::u16string_view input = up_to_zero_unit(utf16);
    if (input.empty()) return {};
    if (code_page == 0) code_page = current_code_page;
    // WC_NO_BEST_FIT_CHARS is left out for UTF-8, where the API takes no such flag.
    const DWORD flags = code_page == code_page_utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    // Room for four bytes per unit plus four spare; any failure gives empty Bytes.
    Bytes result(input.size() * 4 + 4, '\0');
    const int length =
        WideCharToMultiByte(code_page, flags, reinterpret_cast<const wchar_t*>(input.data()),
                            static_cast<int>(input.size()), result.data(),
                            static_cast<int>(result.size()), nullptr, nullptr);
    if (length <= 0) return {};
    result.resize(static_cast<size_t>(length));
    return result;
}

std::u16string text_to_utf16(std::string_view text) {
    return multibyte_to_utf16(text, current_code_page);
}

std::string utf16_to_text(std::u16string_view utf16, int code_page) {
    return std::string(as_text(utf16_to_multibyte(utf16, code_page)));
}

Bytes text_to_utf8(std::string_view text) {
    return utf16_to_multibyte(text_to_utf16(text), code_page_utf8);
}

std::string utf8_to_text(std::string_view utf8) {
    // Goes through UTF-16 to the program code page.
    return utf16_to_text(multibyte_to_utf16(utf8, code_page_utf8), current_code_page);
}

// Always converts to GBK, whatever the program code page is.
std::string gbk(std::string_view utf8) {
    return utf16_to_text(multibyte_to_utf16(utf8, code_page_utf8), code_page_gbk);
}

}  // namespace strevo
