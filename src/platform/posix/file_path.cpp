#include "platform/file_path.h"

#include "platform/code_page_backend.h"

namespace strevo {
namespace {

constexpr int gbk_code_page = 936;
constexpr int utf8_code_page = 65001;

}  // namespace

std::filesystem::path path_from_text(std::string_view text) {
    const auto utf16 = code_page_to_utf16(text, gbk_code_page);
    return utf16 ? utf16_to_code_page(*utf16, utf8_code_page).value_or("") : "";
}

std::string text_from_path(const std::filesystem::path& path) {
    const auto utf16 = code_page_to_utf16(path.native(), utf8_code_page);
    return utf16 ? utf16_to_code_page(*utf16, gbk_code_page).value_or("") : "";
}

}  // namespace strevo
