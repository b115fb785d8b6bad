#include "app/program_files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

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

bool holds_exactly(const std::string& path, std::string_view bytes) {
    std::ifstream in(path_from_text(path), std::ios::binary);
    if (!in) return false;
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return content == bytes;
}

// Written whole and read back: a file that a full disk or a failing medium cut short is
// caught here, before any run relies on it.
FileWritten place(const std::string& path, std::string_view bytes) {
    FileWritten written = write_whole_file(path, bytes);
    if (written && !holds_exactly(path, bytes)) written.error = std::make_error_code(std::errc::io_error);
    return written;
}

void remove_file(const std::string& path) {
    std::error_code ignored;
    fs::remove(path_from_text(path), ignored);
}

// Whether a new file can be made in the folder: a file is created and removed again.
bool folder_takes_new_files(std::string_view folder) {
    static std::mt19937_64 random{std::random_device{}()};
    const fs::path probe = path_from_text(folder) / (".strevo-probe-" + std::to_string(random()));
    if (!std::ofstream(probe, std::ios::binary)) return false;
    std::error_code ignored;
    fs::remove(probe, ignored);
    return true;
}

// A folder that takes no file at all is named as such; otherwise the file and the cause.
std::string refusal(std::string_view run_dir, const std::string& file, const std::error_code& error) {
    if (kind_of_failure(error) != WriteFailure::disk_full && !folder_takes_new_files(run_dir))
        return user_text(UserText::run_folder_unwritable, {{"folder", run_dir}});
    return user_text(UserText::program_file_unwritten, {{"file", file}, {"cause", write_failure_cause(error)}});
}

}  // namespace

std::string library_path(std::string_view run_dir) {
    return std::string(run_dir) + "/" + std::string(library_file_name());
}

std::string cleanup_script_path(std::string_view run_dir) {
    return std::string(run_dir) + "/" + std::string(cleanup_script_name());
}

std::string cleanup_script_text(std::string_view run_dir) { return cleanup_script_body(library_path(run_dir)); }

LibraryFile program_library(std::string_view run_dir) { return {library_path(run_dir), embedded_library_image()}; }

std::optional<std::string> place_program_files(std::string_view run_dir) {
    const std::string script = cleanup_script_path(run_dir);
    const std::string library = library_path(run_dir);
    if (const FileWritten written = place(script, cleanup_script_text(run_dir)); !written) {
        remove_file(script);
        remove_file(library);
        return refusal(run_dir, script, written.error);
    }
    const std::string_view image = embedded_library_image();
    const FileWritten written = place(library, image);
    // Another running copy holds the library: its file is this one, and serves as it is.
    if (written || holds_exactly(library, image)) return std::nullopt;
    remove_file(library);
    remove_file(script);
    return refusal(run_dir, library, written.error);
}

std::string write_failure_cause(const std::error_code& error) {
    switch (kind_of_failure(error)) {
        case WriteFailure::disk_full: return user_text(UserText::disk_full);
        case WriteFailure::no_permission: return user_text(UserText::no_write_permission);
        case WriteFailure::other: break;
    }
    return user_text(UserText::write_error, {{"code", std::to_string(error.value())}});
}

bool start_cleanup(std::string_view run_dir) {
    const std::vector<std::string> arguments = cleanup_script_arguments(library_path(run_dir));
    return start_detached_script(cleanup_script_path(run_dir), arguments, true);
}

void end_program(std::string_view run_dir, int exit_code) {
    start_cleanup(run_dir);
    std::fflush(nullptr);
    std::_Exit(exit_code);
}

}  // namespace strevo
