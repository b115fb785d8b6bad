// Writing a file so that whoever reads it sees either the old file or the whole new one,
// also after a crash or a power cut: the new content goes to a temporary file beside the
// target ("<name>.part<digits>"), is flushed to the disk, and a rename then puts it in the
// target's place. A write that fails half-way leaves the old file as it was; the temporary
// files that an interrupted save left of the same target are removed first.
//
// A small library of its own, so the spreadsheet library (a shared library) and the program
// share the one routine.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>

namespace strevo {

// Fills the temporary file it is given; an error when it could not.
using FileWriter = std::function<std::error_code(const std::filesystem::path& temporary)>;

// No error when the target now holds the new content, flushed; on any failure the temporary
// file is gone and the error says why (std::errc::no_space_on_device for a full disk).
std::error_code replace_file(const std::filesystem::path& target, const FileWriter& write);
std::error_code replace_file(const std::filesystem::path& target, std::string_view bytes);

// Removes "<target's name>.part<digits>" beside the target: what saves of it that were
// interrupted (a crash, a kill) left behind.
void remove_interrupted_saves(const std::filesystem::path& target);

// What a failed write comes down to, as a user can act on it.
enum class WriteFailure { disk_full, no_permission, other };

// The system's side, one implementation per system:
WriteFailure kind_of_failure(const std::error_code& error);
// A new file holding the bytes (an existing one is emptied first).
std::error_code write_new_file(const std::filesystem::path& file, std::string_view bytes);
// The file's content on the disk, not only in the system's cache.
std::error_code flush_to_disk(const std::filesystem::path& file);
// Puts `from` in the place of `to`, replacing it, and makes the change of names last.
std::error_code move_into_place(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace strevo
