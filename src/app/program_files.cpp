#include "app/program_files.h"

#include <cstdio>
#include <cstdlib>
#include <random>

#include "output/file_failures.h"
#include "output/output_folder.h"
#include "output/user_texts.h"
#include "platform/atomic_file.h"
#include "platform/detached_process.h"
#include "platform/file_path.h"
#include "platform/library_image.h"
#include "platform/program_files.h"

namespace strevo {
namespace {

namespace fs = std::filesystem;

bool holds_exactly(const fs::path& path, std::string_view bytes) {
    std::string content;
    return !read_whole_file(path, content, bytes.size() + 1) && content == bytes;
}

// Written whole and read back: a file that a full disk or a failing medium cut short is
// caught here, before any run relies on it. A file that already holds the bytes stays.
FileWritten place_file(const fs::path& path, std::string_view bytes) {
    if (holds_exactly(path, bytes)) return {};
    FileWritten written = write_whole_file(path, bytes);
    if (written && !holds_exactly(path, bytes)) written.error = std::make_error_code(std::errc::io_error);
    return written;
}

bool is_folder(const fs::path& path) {
    std::error_code ignored;
    return fs::is_directory(fs::symlink_status(path, ignored));
}

// Only a file: a folder that stands in a file's place is the user's, not the program's.
void remove_file(const fs::path& path) {
    std::error_code ignored;
    if (!is_folder(path)) fs::remove(path, ignored);
}

// Whether a new file can be made in the folder: a file is created and removed again.
bool folder_takes_new_files(const fs::path& folder) {
    static std::mt19937_64 random{std::random_device{}()};
    const fs::path probe = folder / (".strevo-probe-" + std::to_string(process_number()) + "-" +
                                     std::to_string(random()));
    if (write_new_file(probe, "")) return false;
    remove_file(probe);
    return true;
}

// A folder that takes no file at all is named as such; otherwise the file and the cause.
std::string refusal(const fs::path& run_dir, const fs::path& file, const std::error_code& error) {
    if (kind_of_failure(error) != WriteFailure::disk_full && !is_folder(file) &&
        !folder_takes_new_files(run_dir))
        return user_text(UserText::run_folder_unwritable, {{"folder", text_from_path(run_dir)}});
    return user_text(UserText::program_file_unwritten,
                     {{"file", text_from_path(file)}, {"cause", write_failure_cause(file, error)}});
}

}  // namespace

fs::path library_path(const fs::path& run_dir) {
    return run_dir / library_file_name();
}

fs::path cleanup_script_path(const fs::path& run_dir) {
    return run_dir / cleanup_script_name();
}

std::string cleanup_script_text(const fs::path& run_dir) {
    return cleanup_script_body(library_path(run_dir));
}

LibraryFile program_library(const fs::path& run_dir) {
    return {library_path(run_dir), embedded_library_image()};
}

std::optional<std::string> ProgramFiles::place(const fs::path& run_dir) {
    const std::lock_guard hold(mutex_);
    if (placed_ || gone_) return std::nullopt;
    const FolderLock turn(run_dir);
    const fs::path script = cleanup_script_path(run_dir);
    const fs::path library = library_path(run_dir);
    // Alone in the folder, whatever temporary file lies beside the two is a leftover: no
    // running Strevo writes one there but in its turn.
    const bool alone = !held_elsewhere(script);
    if (alone) {
        remove_interrupted_saves(script);
        remove_interrupted_saves(library);
    }
    // The script of a running Strevo stays as it is: they hold it, and it removes the same
    // files.
    if (alone) {
        if (const FileWritten written = place_file(script, cleanup_script_text(run_dir));
            !written) {
            remove_file(script);
            return refusal(run_dir, script, written.error);
        }
    }
    HeldFile held_script(script);
    const FileWritten written = place_file(library, embedded_library_image());
    if (!written || !held_script.held()) {
        held_script.release();  // a held file cannot be removed on Windows
        if (alone) {
            remove_file(library);
            remove_file(script);
        }
        return refusal(run_dir, written ? script : library,
                       written ? std::make_error_code(std::errc::io_error) : written.error);
    }
    run_dir_ = run_dir;
    script_ = std::move(held_script);
    library_ = HeldFile(library);
    placed_ = true;
    return std::nullopt;
}

void ProgramFiles::let_go() {
    const std::lock_guard hold(mutex_);
    gone_ = true;
    if (!placed_) return;
    placed_ = false;
    FolderLock turn(run_dir_);
    script_.release();
    library_.release();
    const fs::path script = cleanup_script_path(run_dir_);
    if (held_elsewhere(script)) return;  // another Strevo of the folder runs on
    // The last one out: whatever became of the script meanwhile, the one started is whole.
    place_file(script, cleanup_script_text(run_dir_));
    start_detached_script(script, cleanup_script_arguments(library_path(run_dir_)), true, &turn);
}

ProgramFiles& program_files() {
    static ProgramFiles files;
    return files;
}

void end_program(int exit_code) {
    program_files().let_go();
    std::fflush(nullptr);
    std::_Exit(exit_code);
}

void stop_program(int exit_code) {
    files_being_replaced().lock();  // kept: no set is saved after this
    end_program(exit_code);
}

}  // namespace strevo
