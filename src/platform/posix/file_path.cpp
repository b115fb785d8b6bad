#include "platform/file_path.h"

#include "platform/code_page_backend.h"
#include "platform/code_pages.h"

namespace strevo {

std::filesystem::path path_from_text(std::string_view text) {
    const auto utf16 = code_page_to_utf16(text, code_page_gbk);
    return utf16 ? utf16_to_code_page(*utf16, code_page_utf8).value_or("") : "";
}

std::string text_from_path(const std::filesystem::path& path) {
    const auto utf16 = code_page_to_utf16(path.native(), code_page_utf8);
    return utf16 ? utf16_to_code_page(*utf16, code_page_gbk).value_or("") : "";
}

std::filesystem::path path_from_utf8(std::string_view utf8) {
    return std::filesystem::path(std::string(utf8));
}

// The converter replaces what is not UTF-8; a name that does not come back the same way
// was not valid UTF-8.
std::optional<std::u16string> utf16_of(const std::filesystem::path& path) {
    const auto utf16 = code_page_to_utf16(path.native(), code_page_utf8);
    if (!utf16 || utf16_to_code_page(*utf16, code_page_utf8) != path.native()) return std::nullopt;
    return utf16;
}

}  // namespace strevo
