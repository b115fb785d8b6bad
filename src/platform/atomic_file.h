// Writing files so that whoever reads them sees either the old files or the whole new ones,
// also after a crash or a power cut: the new content goes to a temporary file beside the
// target ("<name>.part<process>-<random>", a name no other process picks), is flushed to
// the disk, and a rename then puts it in the target's place. A write that fails half-way
// leaves the old file as it was.
//
// A set of files is replaced as one: every temporary file is written and flushed first,
// and only then do they take their targets' places, so a set is never half old, half new.
//
// A small library of its own, so the spreadsheet library (a shared library) and the program
// share the one routine.
#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace strevo {

// Fills the temporary file it is given; an error when it could not.
using FileWriter = std::function<std::error_code(const std::filesystem::path& temporary)>;

// No error when the target now holds the new content, flushed; on any failure the temporary
// file is gone and the error says why (std::errc::no_space_on_device for a full disk).
std::error_code replace_file(const std::filesystem::path& target, const FileWriter& write);
std::error_code replace_file(const std::filesystem::path& target, std::string_view bytes);

// A file that could not be written, and why.
struct FileFailure {
    std::filesystem::path file;
    std::error_code error;
};

// The files of one set, replaced together. Each add() writes its target's temporary file and
// flushes it; commit() then renames every one over its target, in the order added. After
// the first failure nothing more is written, and commit() reports it; whatever temporary
// file was not renamed is removed when the set goes.
//
// While a set exists, no other set of this process is being saved: a thread that ends the
// program takes files_being_replaced() first, so the program never ends half-way through.
class FileSet {
  public:
    FileSet();
    ~FileSet();
    FileSet(const FileSet&) = delete;
    FileSet& operator=(const FileSet&) = delete;

    void add(const std::filesystem::path& target, const FileWriter& write);
    void add(const std::filesystem::path& target, std::string_view bytes);
    std::optional<FileFailure> commit();

  private:
    struct Staged {
        std::filesystem::path target;
        std::filesystem::path temporary;
    };
    std::unique_lock<std::mutex> saving_;
    std::vector<Staged> staged_;
    std::optional<FileFailure> failure_;
};

// Held by a FileSet for its whole life.
std::mutex& files_being_replaced();

// A temporary file's name for the target: "<target>.part<process>-<random>".
std::filesystem::path temporary_name(const std::filesystem::path& target);

// Removes the temporary files beside the target that saves of it left when they were
// interrupted (a crash, a kill), the spreadsheet library's own among them. Only for a caller
// that knows no save of the target is under way: the folder's lock holds them off.
void remove_interrupted_saves(const std::filesystem::path& target);

// What a failed write comes down to, as a user can act on it.
enum class WriteFailure { disk_full, no_permission, other };

// The system's side, one implementation per system:
WriteFailure kind_of_failure(const std::error_code& error);
// A new file holding the bytes (an existing one is emptied first).
std::error_code write_new_file(const std::filesystem::path& file, std::string_view bytes);
// The file's content on the disk, not only in the system's cache.
std::error_code flush_to_disk(const std::filesystem::path& file);
// Whether a new file could take the place of `file` now: not when a folder holds its name,
// or (on Windows) when another program has the file open without letting it be replaced.
std::error_code can_be_replaced(const std::filesystem::path& file);
// Puts `from` in the place of `to`, replacing it, and makes the change of names last.
std::error_code move_into_place(const std::filesystem::path& from, const std::filesystem::path& to);
// The whole file, up to `limit` bytes (std::errc::file_too_large beyond). Never throws: a
// folder, a file it may not read or a read error is an error like any other.
std::error_code read_whole_file(const std::filesystem::path& file, std::string& content,
                                size_t limit);
// The running process's number, for names no other running process picks.
unsigned long process_number();
// The calling thread's last system error (errno, GetLastError()) as a C library reports the
// cause of a failure it returns, and setting it: the spreadsheet library tells the program
// why a save failed this way.
std::error_code last_system_error();
void set_last_system_error(const std::error_code& error);

}  // namespace strevo
