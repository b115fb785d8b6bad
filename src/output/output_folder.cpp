#include "output/output_folder.h"

#include <filesystem>

#include "platform/atomic_file.h"
#include "platform/file_path.h"
#include "text/double_byte.h"
#include "text/text_search.h"

namespace strevo {
namespace {

namespace fs = std::filesystem;

}  // namespace

std::string output_folder(std::string_view run_dir) {
    static const std::string folder = gbk("/整理好的直播源/");
    return std::string(run_dir) + folder;
}

bool folder_exists(std::string_view path) {
    std::error_code error;
    return !as_text(path).empty() && fs::is_directory(path_from_text(as_text(path)), error);
}

bool create_folder_path(std::string_view path) {
    if (as_text(path).empty()) return false;
    std::error_code error;
    fs::create_directories(path_from_text(as_text(path)), error);
    return folder_exists(path);
}

std::string safe_keyword(std::string_view keyword) {
    static constexpr std::string_view forbidden = "<>*|:\"?/\\";
    std::string safe;
    for (size_t i = 0; i < keyword.size();) {
        const size_t width = char_width(keyword, i);
        const char c = keyword[i];
        // A lead byte without its trail goes too: with the bytes after it removed it could
        // take a "\\" or "|" that was the trail of the next character as its own, and
        // leave that character's lead byte to stand alone.
        const bool kept = width == 2 || (!is_lead_byte(c) && static_cast<unsigned char>(c) >= 0x20 &&
                                         forbidden.find(c) == std::string_view::npos);
        if (kept) safe.append(keyword.substr(i, width));
        i += width;
    }
    return safe;
}

std::string check_tag(bool checked) { return gbk(checked ? "_已检测" : "_未检测"); }

OutputPaths output_paths(std::string_view output_folder, std::string_view safe, bool checked) {
    const std::string folder(output_folder);
    const std::string tag = check_tag(checked);
    const std::string name = std::string(safe) + tag;
    return {folder + gbk("Excel直播源_") + name + ".xlsx", folder + gbk("M3U直播源_") + name + ".m3u",
            folder + gbk("TXT直播源_") + name + ".txt", folder + gbk("报告_") + name + ".csv"};
}

FileWritten write_whole_file(std::string_view path, std::string_view bytes) {
    if (as_text(path).empty()) return {std::make_error_code(std::errc::invalid_argument)};
    return {replace_file(path_from_text(as_text(path)), bytes)};
}

}  // namespace strevo
