// Where a run's files go and what they are called. Paths are code-page-936 texts, turned
// into UTF-8 only when the file system is asked.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

#include "platform/run_directory.h"
#include "text/code_page.h"

namespace strevo {

// run directory + "/整理好的直播源/".
std::string output_folder(std::string_view run_dir);

bool folder_exists(std::string_view path);
// Creates every missing level of the path, then tells whether it is a folder.
bool create_folder_path(std::string_view path);

// The keyword without the nine characters a file name cannot hold: < > * | : " ? / and
// backslash, without control characters (a zero byte would end the path early) and without
// lead bytes that lack their trail byte; double-byte characters are never cut. "." and ".."
// stay as they are: the names put a prefix before the keyword and a tag after it, so the
// files still land in the output folder.
std::string safe_keyword(std::string_view keyword);

// "_已检测" when the addresses were probed, "_未检测" when not.
std::string check_tag(bool checked);

struct OutputPaths {
    std::string workbook;  // .../Excel直播源_<keyword>_<tag>.xlsx
    std::string playlist;  // .../M3U直播源_<keyword>_<tag>.m3u
    std::string list;      // .../TXT直播源_<keyword>_<tag>.txt
    std::string report;    // .../报告_<keyword>_<tag>.csv
};
// The files' paths in the output folder (which ends with a separator).
OutputPaths output_paths(std::string_view folder, std::string_view safe_keyword, bool checked);

// Whether a file was written, and if not, why.
struct FileWritten {
    std::error_code error;
    explicit operator bool() const { return !error; }
};

// Writes the bytes to a temporary file beside the target, flushes it to the disk and renames
// it over the target, so a failed write keeps an earlier file and a crash or power cut
// leaves the old file or the new one. An empty path writes nothing.
FileWritten write_whole_file(std::string_view path, std::string_view bytes);

}  // namespace strevo
