#include "platform/detached_process.h"

#include <windows.h>

#include <filesystem>

#include "platform/file_path.h"

namespace strevo {
namespace {

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};

// cmd /s /c "<line>" runs <line> as it is between the outer quotes; every word is quoted
// so blanks are safe. The script and its arguments are names in the script's own folder
// (the working folder), so no folder name, with its % or ^ that cmd would read, is on the
// line at all.
std::wstring command_line(const std::filesystem::path& script, const std::vector<std::string>& arguments) {
    std::wstring line = L"cmd.exe /d /s /c \"\"" + script.filename().wstring() + L"\"";
    for (const std::string& argument : arguments) line += L" \"" + path_from_text(argument).wstring() + L"\"";
    return line + L"\"";
}

std::wstring system_shell() {
    std::wstring folder(MAX_PATH, L'\0');
    const UINT length = GetSystemDirectoryW(folder.data(), MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return L"cmd.exe";
    folder.resize(length);
    return folder + L"\\cmd.exe";
}

}  // namespace

bool start_detached_script(std::string_view script_text, const std::vector<std::string>& arguments, bool hidden) {
    const std::filesystem::path script = std::filesystem::absolute(path_from_text(script_text));
    const std::wstring folder = script.parent_path().wstring();
    std::wstring line = command_line(script, arguments);
    const std::wstring shell = system_shell();

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = hidden ? SW_HIDE : SW_SHOWNORMAL;
    // No console of the program's, and none of its own; Windows ignores CREATE_NO_WINDOW next
    // to DETACHED_PROCESS, so SW_HIDE is what keeps a window from showing.
    const DWORD flags = (hidden ? DETACHED_PROCESS | CREATE_NO_WINDOW : CREATE_NEW_CONSOLE) |
                        CREATE_NEW_PROCESS_GROUP;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(shell.c_str(), line.data(), nullptr, nullptr, FALSE, flags, nullptr, folder.c_str(),
                        &startup, &process)) {
        return false;
    }
    const std::unique_ptr<void, HandleCloser> process_handle(process.hProcess);
    const std::unique_ptr<void, HandleCloser> thread_handle(process.hThread);
    return true;
}

}  // namespace strevo
