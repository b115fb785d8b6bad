#include "app/cli/unattended.h"

#include "app/settings_view.h"
#include "output/user_texts.h"
#include "platform/terminal.h"

namespace strevo {
namespace {

void tell_terminal(TerminalStream stream, const std::string& text) { write_terminal_line(stream, terminal_text(text)); }

}  // namespace

std::string CommandLineControls::text(std::string_view control) {
    if (control == "编辑框_关键词") return search_.keyword;
    if (control == "编辑框_欲取页数") return search_.pages;
    return {};
}

bool CommandLineControls::checked(std::string_view control) {
    if (control == check_control) return search_.check;
    if (control == no_check_control) return !search_.check;
    return control == control_of(family_controls, search_.family) ||
           control == control_of(order_controls, search_.order);
}

void CommandLineControls::set_status(const std::string& text) { tell_terminal(TerminalStream::error, text); }

void CommandLineControls::show_box(const MessageBoxContent& box) {
    tell_terminal(TerminalStream::error, box.title + "\r\n" + box.text);
}

int exit_code_of(RunOutcome outcome) {
    switch (outcome) {
        case RunOutcome::files_written: return exit_files_written;
        case RunOutcome::empty_keyword: return exit_refused_arguments;
        case RunOutcome::no_results: return exit_no_results;
        case RunOutcome::nothing_kept: return exit_nothing_kept;
        case RunOutcome::no_site:
        case RunOutcome::site_unreachable: return exit_site_unreachable;
        case RunOutcome::files_not_written: return exit_files_not_written;
        case RunOutcome::library_unusable: return exit_library_unusable;
    }
    return exit_files_not_written;
}

void UnattendedFrontend::tell(const std::string& text) { tell_terminal(TerminalStream::output, text); }

void UnattendedFrontend::tell_start_problem(const std::string& message) { tell_terminal(TerminalStream::error, message); }

int UnattendedFrontend::work(const ProgramSetup& setup) {
    CommandLineControls controls(setup.search);
    SettingsView view(controls);
    return exit_code_of(run_search(view, setup.run_options));
}

}  // namespace strevo
