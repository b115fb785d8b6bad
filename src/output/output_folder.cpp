#include "output/output_folder.h"

#include "platform/atomic_file.h"
#include "platform/file_path.h"
#include "platform/folder_lock.h"
#include "text/control_characters.h"
#include "text/double_byte.h"

namespace strevo {

namespace fs = std::filesystem;

fs::path output_folder(const fs::path& run_dir) {
    static const fs::path folder = path_from_text(gbk("整理好的直播源"));
    return run_dir / folder;
}

bool folder_exists(const fs::path& path) {
    std::error_code error;
    return !path.empty() && fs::is_directory(path, error);
}

bool create_folder_path(const fs::path& path) {
    if (path.empty()) return false;
    std::error_code error;
    fs::create_directories(path, error);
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
        const bool kept = width == 2 || (!is_lead_byte(c) && !is_control_character(c) &&
                                         forbidden.find(c) == std::string_view::npos);
        if (kept) safe.append(keyword.substr(i, width));
        i += width;
    }
    return safe;
}

std::string check_tag(bool checked) { return gbk(checked ? "_已检测" : "_未检测"); }

OutputPaths output_paths(const fs::path& folder, std::string_view safe, bool checked) {
    const std::string name = std::string(safe) + check_tag(checked);
    const auto file = [&](const char* prefix, const char* extension) {
        return folder / path_from_text(gbk(prefix) + name + extension);
    };
    return {file("Excel直播源_", ".xlsx"), file("M3U直播源_", ".m3u"), file("TXT直播源_", ".txt"),
            file("报告_", ".csv")};
}

FileWritten write_whole_file(const fs::path& path, std::string_view bytes) {
    if (path.empty()) return {std::make_error_code(std::errc::invalid_argument)};
    return {replace_file(path, bytes)};
}

}  // namespace strevo

namespace strevo {

std::optional<FileFailure> save_as_one_set(std::span<const SetFile> files) {
    if (files.empty()) return std::nullopt;
    FileSet set;  // first: the program is not ended half-way through, and waits for no one then
    const FolderLock turn(files.front().target.parent_path());
    for (const SetFile& file : files) remove_interrupted_saves(file.target);
    for (const SetFile& file : files) set.add(file.target, file.write);
    return set.commit();
}

}  // namespace strevo
