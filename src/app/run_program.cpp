#include "app/run_program.h"

#include <fstream>
#include <iterator>

#include "app/program_files.h"
#include "output/output_folder.h"
#include "platform/file_path.h"
#include "platform/run_directory.h"
#include "text/code_page.h"

namespace strevo {
namespace {

// STREVO_VERSION and STREVO_SEARCH_BASE come from the build.
constexpr std::string_view version = STREVO_VERSION;
constexpr std::string_view built_in_site = STREVO_SEARCH_BASE;

std::optional<std::string> read_settings_file(std::string_view run_dir) {
    std::ifstream in(path_from_text(std::string(run_dir) + "/" + std::string(settings_file_name())), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string folder_with_separator(std::string folder) {
    if (!folder.ends_with('/') && !folder.ends_with('\\')) folder += '/';
    return folder;
}

ProgramSetup setup_for(const StartChoice& choice, const std::string& run_dir) {
    const std::string folder = choice.search.output_folder.empty() ? output_folder(run_dir)
                                                                   : folder_with_separator(choice.search.output_folder);
    return {.run_dir = run_dir,
            .run_options = {.search_base = choice.search_base,
                            .output_folder = folder,
                            .library = program_library(run_dir)},
            .search = choice.search};
}

}  // namespace

int run_program(Frontend& frontend, const ProgramStart& start) {
    set_program_code_page(code_page_gbk);
    const std::string run_dir = run_directory();
    const std::optional<std::string> settings_file = read_settings_file(run_dir);
    const StartChoice choice = read_command_line(start.arguments, {.kind = frontend.kind(),
                                                                   .site_variable = start.site_variable,
                                                                   .settings_file = settings_file,
                                                                   .built_in_site = built_in_site,
                                                                   .version = version});
    switch (choice.action) {
        case StartAction::help:
        case StartAction::version:
            frontend.tell(choice.message);
            return 0;
        case StartAction::refuse:
            frontend.tell_start_problem(choice.message);
            return exit_refused_arguments;
        case StartAction::run:
            break;
    }
    frontend.prepare();
    if (const std::optional<std::string> problem = place_program_files(run_dir)) {
        frontend.tell_start_problem(*problem);
        return exit_run_folder_unwritable;
    }
    const int exit_code = frontend.work(setup_for(choice, run_dir));
    start_cleanup(run_dir);
    return exit_code;
}

void run_from_window(RunView& view, const ProgramSetup& setup) {
    if (run_search(view, setup.run_options) == RunOutcome::library_unusable) end_program(setup.run_dir, -1);
}

}  // namespace strevo
