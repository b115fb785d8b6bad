#include "app/cli/unattended.h"

#include "app/settings_view.h"
#include "output/user_texts.h"
#include "platform/terminal.h"

namespace strevo {
namespace {

void tell_terminal(TerminalStream stream, const std::string& text) { write_terminal_line(stream, terminal_text(text)); }

// The control that stands for each choice of the command line.
std::string_view family_control(FamilyRule family) {
    switch (family) {
        case FamilyRule::ipv6_only: return "单选框_只取IPV6源";
        case FamilyRule::ipv4_only: return "单选框_只取IPV4源";
        case FamilyRule::all: break;
    }
    return "单选框_取全部源";
}

std::string_view order_control(SortRule order) {
    switch (order) {
        case SortRule::by_station: return "单选框_按电视台排序";
        case SortRule::by_time: return "单选框_按验证时间排序";
        case SortRule::by_resolution: return "单选框_按清晰度排序";
        case SortRule::by_address: break;
    }
    return "单选框_按直播源排序";
}

}  // namespace

std::string CommandLineControls::text(std::string_view control) {
    if (control == "编辑框_关键词") return search_.keyword;
    if (control == "编辑框_欲取页数") return search_.pages;
    return {};
}

bool CommandLineControls::checked(std::string_view control) {
    if (control == "单选框_检测") return search_.check;
    if (control == "单选框_不检测") return !search_.check;
    return control == family_control(search_.family) || control == order_control(search_.order);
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
