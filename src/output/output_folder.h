// Where a run's files go and what they are called. The folders are paths in the system's own
// form; a file's name is made from the program's texts (the keyword is code page 936).
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/atomic_file.h"
#include "text/code_page.h"

namespace strevo {

// run directory / "整理好的直播源".
std::filesystem::path output_folder(const std::filesystem::path& run_dir);

bool folder_exists(const std::filesystem::path& path);
// Creates every missing level of the path, then tells whether it is a folder.
bool create_folder_path(const std::filesystem::path& path);

// The keyword without the nine characters a file name cannot hold: < > * | : " ? / and
// backslash, without control characters (a zero byte would end the path early) and without
// lead bytes that lack their trail byte; double-byte characters are never cut. "." and ".."
// stay as they are: the names put a prefix before the keyword and a tag after it, so the
// files still land in the output folder.
std::string safe_keyword(std::string_view keyword);

// "_已检测" when the addresses were probed, "_未检测" when not.
std::string check_tag(bool checked);

struct OutputPaths {
    std::filesystem::path workbook;  // .../Excel直播源_<keyword>_<tag>.xlsx
    std::filesystem::path playlist;  // .../M3U直播源_<keyword>_<tag>.m3u
    std::filesystem::path list;      // .../TXT直播源_<keyword>_<tag>.txt
    std::filesystem::path report;    // .../报告_<keyword>_<tag>.csv
};
// The files' paths in the output folder.
OutputPaths output_paths(const std::filesystem::path& folder, std::string_view safe_keyword,
                         bool checked);

// Whether a file was written, and if not, why.
struct FileWritten {
    std::error_code error;
    explicit operator bool() const { return !error; }
};

// Writes the bytes to a temporary file beside the target, flushes it to the disk and renames
// it over the target, so a failed write keeps an earlier file and a crash or power cut
// leaves the old file or the new one. An empty path writes nothing.
FileWritten write_whole_file(const std::filesystem::path& path, std::string_view bytes);

// One file of a set: where it goes and what writes it.
struct SetFile {
    std::filesystem::path target;
    FileWriter write;
};

// Saves the files, all in one folder, as one set: every file is written beside its target
// and flushed first, then all take their places; when one cannot be written, none does, no
// temporary file is left, and the file and the cause come back. Other Strevo processes
// that save into the folder wait meanwhile, so two runs that write the same names leave
// the whole set of one of them; what interrupted saves of these files left is removed.
std::optional<FileFailure> save_as_one_set(std::span<const SetFile> files);

}  // namespace strevo
