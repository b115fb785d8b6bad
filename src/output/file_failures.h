// What a file that could not be written or read is told as: the words a user can act on
// ("磁盘已满", "没有写入权限") and, for a set of files, the file and the cause.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/atomic_file.h"

namespace strevo {

// "磁盘已满", "没有写入权限", or "写入出错（错误代码 N）".
std::string write_failure_cause(const std::error_code& error);
// The same for the file it happened to: a folder that stands where the file belongs is said
// to be one.
std::string write_failure_cause(const std::filesystem::path& file, const std::error_code& error);
// "没有读取权限", a folder in the file's place, or "读取出错（错误代码 N）".
std::string read_failure_cause(const std::filesystem::path& file, const std::error_code& error);

// The message for a set of files that was not saved: the file, the cause, and that the
// earlier files stay as they were.
std::string unsaved_files_message(const FileFailure& failure);

}  // namespace strevo
