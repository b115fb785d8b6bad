/*
 * Converts between paths and text. Windows paths are UTF-16, and wchar_t is 16 bits there, so code
 * units copy one for one between std::u16string and std::wstring. Text is read and written as GBK,
 * or read as UTF-8; a failed conversion gives an empty path or string.
 */
#include "platform/file_path.h"

#include "platform/code_page_backend.h"
#include "platform/code_pages.h"

namespace strevo {

std::filesystem::path path_from_text(std::string_view text) {
    const auto utf16 = code_page_to_utf16(text, code_page_gbk);
    // A code page the system does not know gives an empty path.
    if (!utf16) return {};
    return std::filesystem::path(std::wstring(utf16->begin(), utf16->end()));
}

std::string text_from_path(const std::filesystem::path& path) {
    const std::wstring& wide = path.native();
    return utf16_to_code_page(std::u16string(wide.begin(), wide.end()), code_page_gbk).value_or("");
}

std::filesystem::path path_from_utf8(std::string_view utf8) {
    const auto utf16 = code_page_to_utf16(utf8, code_page_utf8);
    if (!utf16) return {};
    return std::filesystem::path(std::wstring(utf16->begin(), utf16->end()));
}

std::optional<std::u16string> utf16_of(const std::filesystem::path& path) {
    const std::wstring& wide = path.native();
    // The native name is already UTF-16, so this never returns nullopt.
    return std::u16string(wide.begin(), wide.end());
}

}  // namespace strevo
