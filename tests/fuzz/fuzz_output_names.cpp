// Output names: whatever the keyword, each file is a plain name directly inside the output
// folder, as the file system sees it after the conversion.
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_checks.h"
#include "output/output_folder.h"
#include "platform/file_path.h"
#include "text/code_page.h"
#include "text/control_characters.h"
#include "text/text_search.h"

using namespace strevo;
using fuzz::require;

namespace {

bool allowed_in_name(char16_t c) {
    return c >= 0x20 && std::u16string_view(u"<>*|:\"?/\\").find(c) == std::u16string_view::npos;
}

void check_names(std::string_view keyword, bool checked) {
    const std::string safe = safe_keyword(keyword);
    const std::filesystem::path folder = output_folder("/r");
    const OutputPaths paths = output_paths(folder, safe, checked);
    for (const std::filesystem::path* path :
         {&paths.workbook, &paths.playlist, &paths.list, &paths.report}) {
        require(path->parent_path() == folder, "files go to the output folder");
        const std::optional<std::u16string> name = utf16_of(path->filename());
        require(name && !name->empty() && name->find(u'\0') == std::u16string::npos,
                "a name converts whole");
        for (const char16_t c : *name)
            require(allowed_in_name(c), "a file name holds no separator or forbidden character");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const bool checked = in.ConsumeBool();
    const bool typed = in.ConsumeBool();
    std::string keyword = in.ConsumeRemainingBytesAsString();
    if (typed) {
        // What the window gives: any UTF-16 text in code page 936. For such a keyword the
        // rule is the plain removal of the nine characters and of the control characters.
        std::u16string wide(keyword.size() / 2, u'\0');
        for (size_t i = 0; i < wide.size(); ++i) {
            wide[i] = static_cast<char16_t>(static_cast<unsigned char>(keyword[2 * i]) |
                                            static_cast<unsigned char>(keyword[2 * i + 1]) << 8);
        }
        keyword = utf16_to_text(wide, code_page_gbk);
        std::string removed = text_replace_pairs(keyword, {{":", ""}, {"|", ""}, {"*", ""}, {">", ""}, {"<", ""}});
        removed = text_replace_pairs(removed, {{"\\", ""}, {"/", ""}, {"?", ""}, {"\"", ""}});
        std::erase_if(removed, [](char c) { return is_control_character(c); });
        require(safe_keyword(keyword) == removed, "a typed keyword loses only the nine characters");
    }
    check_names(keyword, checked);
    return 0;
}
