// Strevo: collects live TV stream addresses from an IPTV search site into a workbook, an
// M3U playlist and a text list. The Windows front-end: the same start as on Linux, on the
// Win32 API.
#include <windows.h>

#include <shellapi.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/run_search.h"
#include "app/startup.h"
#include "app/win32/main_window.h"
#include "app/win32/message_pump.h"
#include "output/output_folder.h"
#include "output/user_texts.h"
#include "output/xl_binding.h"
#include "text/code_page.h"

namespace {

const wchar_t* wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

std::u16string until_zero(std::u16string text) {
    const auto end = text.find(u'\0');
    if (end != std::u16string::npos) text.resize(end);
    return text;
}

std::string from_wide(const wchar_t* text) {
    return strevo::utf16_to_text(reinterpret_cast<const char16_t*>(text), strevo::program_code_page());
}

// The arguments after the program's name, as the program's texts.
std::vector<std::string> command_line_arguments() {
    int count = 0;
    const std::unique_ptr<LPWSTR, decltype(&LocalFree)> arguments(CommandLineToArgvW(GetCommandLineW(), &count),
                                                                  &LocalFree);
    std::vector<std::string> texts;
    if (arguments == nullptr) return texts;
    for (int i = 1; i < count; ++i) texts.push_back(from_wide(arguments.get()[i]));
    return texts;
}

// An unset variable and an empty one are alike to the command line's rules.
std::optional<std::string> environment_value(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    if (value == nullptr) return std::nullopt;
    return from_wide(value);
}

// Whoever started the program from a console or with its output redirected reads the text
// there; a program started from the desktop has neither, and says it in a box.
bool tell_standard_stream(DWORD which, const std::string& text) {
    HANDLE stream = GetStdHandle(which);
    if (stream == nullptr || stream == INVALID_HANDLE_VALUE) {
        if (!AttachConsole(ATTACH_PARENT_PROCESS)) return false;
        stream = GetStdHandle(which);
        if (stream == nullptr || stream == INVALID_HANDLE_VALUE) return false;
    }
    DWORD written = 0;
    if (GetFileType(stream) == FILE_TYPE_CHAR) {
        const std::u16string line = until_zero(strevo::text_to_utf16(text + "\r\n"));
        return WriteConsoleW(stream, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) != 0;
    }
    const std::string line = strevo::terminal_text(text) + "\n";
    return WriteFile(stream, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) != 0;
}

void show_box(const std::string& title, const std::string& text, UINT icon) {
    MessageBoxW(nullptr, wide(strevo::text_to_utf16(text)), wide(strevo::text_to_utf16(title)), MB_OK | icon);
}

// A problem that keeps the window from opening: told on standard error where there is one
// (before the box appears) and in a message box.
void show_start_error(const std::string& message) {
    tell_standard_stream(STD_ERROR_HANDLE, message);
    show_box(strevo::user_text(strevo::UserText::error_title), message, MB_ICONERROR);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show_command) {
    strevo::set_program_code_page(strevo::code_page_gbk);
    const std::optional<std::string> site_variable = environment_value(L"STREVO_SITE");
    const std::vector<std::string> arguments = command_line_arguments();
    const strevo::StartChoice choice = strevo::read_command_line(
        arguments, {.site_variable = site_variable, .built_in_site = STREVO_SEARCH_BASE, .version = STREVO_VERSION});
    if (choice.action == strevo::StartAction::help || choice.action == strevo::StartAction::version) {
        if (!tell_standard_stream(STD_OUTPUT_HANDLE, choice.message)) show_box("Strevo", choice.message, MB_ICONINFORMATION);
        return 0;
    }
    const std::string run_dir = strevo::run_directory();
    if (const auto problem = strevo::start_problem(choice, run_dir)) {
        show_start_error(problem->message);
        return problem->exit_code;
    }

    strevo::MainWindow window;
    if (!window.create(instance)) return 1;
    strevo::MessagePump pump(window.handle());
    strevo::install_event_pump(&pump);

    const std::string search_base = choice.search_base;
    window.set_run_handler(
        [&window, &search_base, &run_dir] { strevo::run_search(window.view(), search_base, run_dir); });
    strevo::handle_library_loading(window.view());
    window.set_closing_handler([&run_dir] { strevo::end_program(run_dir); });

    window.show(show_command);
    return pump.run();
}
