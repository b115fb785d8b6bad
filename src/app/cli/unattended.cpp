#include "app/cli/unattended.h"

#include "output/user_texts.h"
#include "platform/terminal.h"

namespace strevo {
namespace {

void tell_terminal(TerminalStream stream, const std::string& text) { write_terminal_line(stream, terminal_text(text)); }

}  // namespace

void CommandLineView::show_message(const std::string& title, const std::string& text,
                                   MessageIcon icon) {
    show_message_box({title, text, icon},
                     [this](const MessageBoxContent& box) { lines_.box(box); });
}

int exit_code_of(RunOutcome outcome) {
    switch (outcome) {
        case RunOutcome::files_written: return exit_files_written;
        case RunOutcome::empty_keyword:
        case RunOutcome::bad_lineup: return exit_refused_arguments;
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
    const ErrorOutput error = standard_error();
    RunOptions options = setup.run_options;
    // The pause after the page count is there for a person to read it as it comes. A job's
    // standard error goes to a file or a pipe, read afterwards: there it waits for no one.
    if (!error.terminal) options.timings.page_count_pause = std::chrono::milliseconds(0);
    StatusLines lines(error);
    CommandLineView view(setup.search, lines);
    return exit_code_of(run_search(view, options));
}

}  // namespace strevo
