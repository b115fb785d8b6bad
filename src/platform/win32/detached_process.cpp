#include "platform/detached_process.h"

#include <windows.h>

#include <memory>
#include <string>
#include <type_traits>

namespace strevo {
namespace {

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};

// cmd /s /c "<line>" runs <line> as it is between the outer quotes; every word is quoted
// so blanks are safe. The script and its arguments are names in the script's own folder
// (the working folder), so no folder name, with its % or ^ that cmd would read, is on the
// line at all.
std::wstring command_line(const std::filesystem::path& script,
                          const std::vector<std::filesystem::path>& arguments) {
    std::wstring line = L"cmd.exe /d /s /c \"\"" + script.filename().wstring() + L"\"";
    for (const auto& argument : arguments) line += L" \"" + argument.wstring() + L"\"";
    return line + L"\"";
}

std::wstring system_shell() {
    std::wstring folder(MAX_PATH, L'\0');
    const UINT length = GetSystemDirectoryW(folder.data(), MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return L"cmd.exe";
    folder.resize(length);
    return folder + L"\\cmd.exe";
}

struct AttributeListDeleter {
    void operator()(LPPROC_THREAD_ATTRIBUTE_LIST list) const {
        DeleteProcThreadAttributeList(list);
        HeapFree(GetProcessHeap(), 0, list);
    }
};
using AttributeList =
    std::unique_ptr<std::remove_pointer_t<LPPROC_THREAD_ATTRIBUTE_LIST>, AttributeListDeleter>;

// The script inherits the one handle it is given and nothing else of the program's (its
// standard output, say, which would keep a reader of the program's output waiting).
AttributeList inheriting_only(HANDLE* handle) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    auto* list = static_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(HeapAlloc(GetProcessHeap(), 0, size));
    if (list == nullptr) return nullptr;
    if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) {
        HeapFree(GetProcessHeap(), 0, list);
        return nullptr;
    }
    AttributeList owned(list);
    if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handle,
                                   sizeof(HANDLE), nullptr, nullptr))
        return nullptr;
    return owned;
}

}  // namespace

bool start_detached_script(const std::filesystem::path& script_path,
                           const std::vector<std::filesystem::path>& arguments, bool hidden,
                           FolderLock* handed_over) {
    std::error_code error;
    const std::filesystem::path script = std::filesystem::absolute(script_path, error);
    if (error) return false;
    const std::wstring folder = script.parent_path().wstring();
    std::wstring line = command_line(script, arguments);
    const std::wstring shell = system_shell();

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof(startup);
    startup.StartupInfo.dwFlags = STARTF_USESHOWWINDOW;
    startup.StartupInfo.wShowWindow = hidden ? SW_HIDE : SW_SHOWNORMAL;
    // No console of the program's, and none of its own; Windows ignores CREATE_NO_WINDOW next
    // to DETACHED_PROCESS, so SW_HIDE is what keeps a window from showing.
    DWORD flags = (hidden ? DETACHED_PROCESS | CREATE_NO_WINDOW : CREATE_NEW_CONSOLE) |
                  CREATE_NEW_PROCESS_GROUP;
    HANDLE lock = handed_over != nullptr && handed_over->held()
                      ? reinterpret_cast<HANDLE>(handed_over->native_handle())
                      : nullptr;
    AttributeList attributes;
    if (lock != nullptr) {
        SetHandleInformation(lock, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
        attributes = inheriting_only(&lock);
        if (attributes) {
            startup.lpAttributeList = attributes.get();
            flags |= EXTENDED_STARTUPINFO_PRESENT;
        }
    }
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(shell.c_str(), line.data(), nullptr, nullptr,
                        lock != nullptr ? TRUE : FALSE, flags, nullptr, folder.c_str(),
                        &startup.StartupInfo, &process)) {
        if (lock != nullptr) SetHandleInformation(lock, HANDLE_FLAG_INHERIT, 0);
        return false;
    }
    const std::unique_ptr<void, HandleCloser> process_handle(process.hProcess);
    const std::unique_ptr<void, HandleCloser> thread_handle(process.hThread);
    if (lock != nullptr) handed_over->release();
    return true;
}

}  // namespace strevo
