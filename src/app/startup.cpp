/*
 * Places the spreadsheet library and its clean-up script in the run directory at start, restores
 * the library before it loads, and ends the program with the script started. Both placing and the
 * end build their paths through the same library_path and cleanup_script_path, so the script
 * removes exactly the files that were written. Exits go through std::_Exit after flushing output.
 */
#include "app/startup.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "output/output_folder.h"
#include "output/user_texts.h"
#include "platform/detached_process.h"
#include "platform/file_path.h"
#include "platform/library_image.h"
#include "platform/program_files.h"

namespace strevo {

std::string_view library_image() { return embedded_library_image(); }

std::string library_path(std::string_view run_dir) {
    return std::string(run_dir) + "/" + std::string(library_file_name());
}

std::string cleanup_script_path(std::string_view run_dir) {
    return std::string(run_dir) + "/" + std::string(cleanup_script_name());
}

std::string cleanup_script_text(std::string_view run_dir) { return cleanup_script_body(library_path(run_dir)); }

bool place_program_files(std::string_view run_dir) {
    // Both writes are made before the results are combined, so a failed library write still leaves
    // the script written.
    const bool library = write_whole_file(library_path(run_dir), library_image());
    const bool script = write_whole_file(cleanup_script_path(run_dir), cleanup_script_text(run_dir));
    return library && script;
}

bool folder_takes_new_files(std::string_view folder) {
    // Seeded once; the random name keeps the probe clear of any existing file and of a probe made
    // by another copy.
    static std::mt19937_64 random{std::random_device{}()};
    const std::filesystem::path probe = path_from_text(folder) / (".strevo-probe-" + std::to_string(random()));
    if (!std::ofstream(probe, std::ios::binary)) return false;
    std::error_code error;
    // A probe that cannot be removed is ignored; the folder has already shown that it takes files.
    std::filesystem::remove(probe, error);
    return true;
}

std::string prepare_run_folder(std::string_view run_dir) {
    // A failed placing is accepted when the folder still takes a new file, as when the library is
    // held by another running copy.
    if (place_program_files(run_dir) || folder_takes_new_files(run_dir)) return {};
    return user_text(UserText::run_folder_unwritable, {{"folder", run_dir}});
}

std::optional<StartProblem> start_problem(const StartChoice& choice, std::string_view run_dir) {
    if (choice.action == StartAction::refuse) return StartProblem{choice.message, 2};
    if (std::string problem = prepare_run_folder(run_dir); !problem.empty()) return StartProblem{std::move(problem), 1};
    return std::nullopt;
}

void restore_library(const std::string& path) {
    std::error_code error;
    // An error while testing counts as not existing, so the library is written again.
    if (!std::filesystem::exists(path_from_text(path), error)) write_whole_file(path, library_image());
}

bool shell_open(std::string_view file, std::string_view parameters, ShowMode show) {
    std::vector<std::string> arguments;
    // Empty parameters give the script no argument at all, not one empty argument.
    if (!parameters.empty()) arguments.emplace_back(parameters);
    return start_detached_script(file, arguments, show == ShowMode::hidden);
}

void end_for_library_failure(const XlLoadError& error, const std::function<void(const std::string&)>& show) {
    show(error.message());
    // std::_Exit flushes nothing and runs no destructors, so buffered output is flushed by hand
    // first.
    std::fflush(nullptr);
    std::_Exit(-1);
}

void handle_library_loading(RunView& view) {
    set_library_preparer(restore_library);
    // The view is captured by reference and must outlive both handlers.
    set_library_failure_handler([&view](const XlLoadError& error) {
        end_for_library_failure(error, [&view](const std::string& message) {
            view.show_message(user_text(UserText::error_title), message, MessageIcon::error);
        });
    });
}

bool start_cleanup(std::string_view run_dir) {
    const std::vector<std::string> arguments = cleanup_script_arguments(library_path(run_dir));
    return start_detached_script(cleanup_script_path(run_dir), arguments, true);
}

void end_program(std::string_view run_dir) {
    // The script is started first and its result is not checked; the program ends with exit code 0
    // in any case.
    start_cleanup(run_dir);
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace strevo
