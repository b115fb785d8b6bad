/*
 * Takes the program from its command line to its exit code. It reads strevo.ini beside the
 * program, passes its bytes or its problem to read_command_line, and answers help, version and
 * refused starts without placing any file. For a run it calls the front-end's prepare, places the
 * program's files, hands a ProgramSetup to the front-end's work and lets the files go once work
 * returns. run_from_window is the window's entry into one search run.
 */
#include "app/run_program.h"

#include "app/program_files.h"
#include "output/file_failures.h"
#include "output/output_folder.h"
#include "output/user_texts.h"
#include "platform/atomic_file.h"
#include "platform/file_path.h"
#include "platform/run_directory.h"
#include "platform/stop_requests.h"
#include "text/code_page.h"

namespace strevo {
namespace {

// STREVO_VERSION and STREVO_SEARCH_BASE come from the build.
constexpr std::string_view version = STREVO_VERSION;
// Both values are fixed when the program is built; the site is the one used when neither the
// command line, STREVO_SITE nor strevo.ini names another.
constexpr std::string_view built_in_site = STREVO_SEARCH_BASE;

namespace fs = std::filesystem;

// strevo.ini's bytes, none when there is no such file; the message for the user when there
// is one that cannot be read (a folder of that name, say).
struct SettingsFile {
    std::optional<std::string> bytes;
    std::string problem;
};

// A missing file is not a problem: both fields stay empty. Any other state goes through
// read_whole_file, so a folder or an unreadable file comes back as a message naming the file and
// the cause.
SettingsFile read_settings_file(const fs::path& run_dir) {
    // Far more than a settings file ever holds; a file larger than this is not one.
    constexpr size_t largest = 1 << 20;
    const fs::path file = run_dir / settings_file_name();
    std::error_code error;
    // A status error other than not_found falls through to the read, which then reports its own
    // cause.
    if (fs::status(file, error).type() == fs::file_type::not_found) return {};
    std::string bytes;
    // The size limit is passed to the read, so a huge file is refused instead of being taken in
    // whole.
    error = read_whole_file(file, bytes, largest);
    if (!error) return {.bytes = std::move(bytes)};
    return {.problem = user_text(
                UserText::program_file_unreadable,
                {{"file", text_from_path(file)}, {"cause", read_failure_cause(file, error)}})};
}

// An empty output folder on the command line means the default one under the run directory; any
// other folder is used as given.
ProgramSetup setup_for(const StartChoice& choice, const fs::path& run_dir) {
    const fs::path folder =
        choice.search.output_folder.empty() ? output_folder(run_dir) : choice.search.output_folder;
    return {.run_dir = run_dir,
            .run_options = {.search_base = choice.search_base,
                            .output_folder = folder,
                            .library = program_library(run_dir),
                            .history = {.on = choice.search.history, .program_version = std::string(version)}},
            .search = choice.search};
}

}  // namespace

int run_program(Frontend& frontend, const ProgramStart& start) {
    // Set before anything is read or told, so every later conversion uses code page 936.
    set_program_code_page(code_page_gbk);
    keep_going_on_broken_pipe();
    const fs::path run_dir = run_directory();
    const SettingsFile settings_file = read_settings_file(run_dir);
    const StartChoice choice =
        read_command_line(start.arguments, {.kind = frontend.kind(),
                                            .site_variable = start.site_variable,
                                            .settings_file = settings_file.bytes,
                                            .settings_file_problem = settings_file.problem,
                                            .built_in_site = built_in_site,
                                            .version = version});
    // Help and version exit with 0, a refused command line with 2, an unreadable strevo.ini with
    // 1; none of these places any file, so there is nothing to remove.
    switch (choice.action) {
        case StartAction::help:
        case StartAction::version:
            frontend.tell(choice.message);
            return 0;
        case StartAction::refuse:
            frontend.tell_start_problem(choice.message);
            return exit_refused_arguments;
        case StartAction::unreadable_settings:
            frontend.tell_start_problem(choice.message);
            return exit_run_folder_unwritable;
        case StartAction::run:
            break;
    }
    // Called before the files are placed, so a stop signal from here on ends the program through
    // the front-end instead of leaving the files behind.
    frontend.prepare();
    // A placing problem returns before work, with the message shown and exit code 1.
    if (const std::optional<std::string> problem = program_files().place(run_dir)) {
        frontend.tell_start_problem(*problem);
        return exit_run_folder_unwritable;
    }
    const int exit_code = frontend.work(setup_for(choice, run_dir));
    // Reached only when work returns normally; the front-end's exit code is passed through
    // unchanged.
    program_files().let_go();
    return exit_code;
}

void run_from_window(RunView& view, const ProgramSetup& setup) {
    if (run_search(view, setup.run_options) == RunOutcome::library_unusable) end_program(-1);
}

}  // namespace strevo
