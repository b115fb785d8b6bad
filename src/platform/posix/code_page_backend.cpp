// Code pages through ICU's converters, whose "windows-936" table is Windows' own.
#include "platform/code_page_backend.h"

#include <unicode/ucnv.h>

#include <memory>

#include "platform/code_pages.h"

namespace strevo {
namespace {

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// Code page 65001 maps to ICU's "UTF-8"; any other number becomes "windows-<number>", so 936 gives
// "windows-936".
std::string icu_name(int code_page) {
    if (code_page == code_page_utf8) return "UTF-8";
    return "windows-" + std::to_string(code_page);
}

// Characters the code page cannot hold become "?", as the platform's default character.
// ICU already leaves out the default-ignorable ones.
Converter open_converter(int code_page) {
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(icu_name(code_page).c_str(), &status));
    // An unknown name makes ucnv_open fail; callers turn the empty converter into std::nullopt.
    if (U_FAILURE(status)) return nullptr;
    ucnv_setSubstChars(converter.get(), "?", 1, &status);
    return converter;
}

}  // namespace

std::optional<std::u16string> code_page_to_utf16(std::string_view bytes, int code_page) {
    const Converter converter = open_converter(code_page);
    if (!converter) return std::nullopt;
    // Tested only after the converter opens, so an unknown code page still gives std::nullopt for
    // empty input.
    if (bytes.empty()) return std::u16string();
    // Every input byte gives at most one UTF-16 unit.
    std::u16string result(bytes.size(), u'\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(result.data()),
                                         static_cast<int32_t>(result.size()), bytes.data(),
                                         static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status)) return std::nullopt;
    // The buffer was sized as an upper bound; the returned count trims it, so four GBK bytes
    // holding two characters leave two units.
    result.resize(static_cast<size_t>(length));
    return result;
}

std::optional<std::string> utf16_to_code_page(std::u16string_view utf16, int code_page) {
    const Converter converter = open_converter(code_page);
    if (!converter) return std::nullopt;
    if (utf16.empty()) return std::string();
    // Four bytes per UTF-16 unit is room enough here: UTF-8 needs at most three per unit, and a
    // double-byte code page at most two.
    std::string result(utf16.size() * 4, '\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_fromUChars(converter.get(), result.data(), static_cast<int32_t>(result.size()),
                                           reinterpret_cast<const UChar*>(utf16.data()),
                                           static_cast<int32_t>(utf16.size()), &status);
    // A failure, an overflowing buffer among them, gives std::nullopt rather than a cut text.
    if (U_FAILURE(status)) return std::nullopt;
    result.resize(static_cast<size_t>(length));
    return result;
}

}  // namespace strevo
