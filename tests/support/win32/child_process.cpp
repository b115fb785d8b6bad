/*
 * Runs a child program on Windows with its output captured, and converts text to the bytes the
 * console shows. run_child builds a quoted command line and a merged, sorted environment block,
 * then starts the process with the two pipes' write ends as its standard output and error. It
 * reads both pipes on their own threads while it waits for the process within its time limit. The
 * parent's copies of the write ends are closed right after the start, so each read ends once the
 * child, or its termination, lets go of them.
 */
#include "support/child_process.h"

#include <windows.h>

#include <map>
#include <memory>
#include <thread>

namespace strevo::test {
namespace {

// Lets a unique_ptr own a Windows handle, so the handle is closed when its owner goes out of
// scope.
struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// Makes two calls: the first measures the UTF-16 length, and the second writes into a string of
// that size. An empty input gives length 0 and an empty string.
std::wstring wide(const std::string& utf8) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), length);
    return text;
}

// The argument as the C runtime's parser reads it back: quoted, with backslashes before a
// quote doubled.
std::wstring quoted(const std::wstring& argument) {
    // Backslashes are held back until the next character decides how many are written: before a
    // quote they are doubled plus one, which escapes the quote, and elsewhere they are kept as
    // they are. For example, a\"b becomes "a\\\"b".
    std::wstring text = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        text.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        text += c;
    }
    text.append(backslashes * 2, L'\\');
    return text + L"\"";
}

// The test's environment with the child's changes, sorted as Windows wants it.
std::wstring environment_block(const Child& child) {
    // The map keeps one entry per name, and the block is written in the map's order.
    std::map<std::wstring, std::wstring> variables;
    const std::unique_ptr<wchar_t, decltype(&FreeEnvironmentStringsW)> own(GetEnvironmentStringsW(),
                                                                            &FreeEnvironmentStringsW);
    // The block is a run of zero-ended entries closed by an empty one. Searching for '=' from the
    // second character keeps whole a name that itself starts with '='.
    for (const wchar_t* entry = own.get(); *entry != L'\0'; entry += wcslen(entry) + 1) {
        const std::wstring text(entry);
        const size_t equals = text.find(L'=', 1);
        if (equals != std::wstring::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : child.environment) {
        // An empty value in the child's changes removes the variable instead of setting it empty.
        if (value.empty()) {
            variables.erase(wide(name));
        } else {
            variables[wide(name)] = wide(value);
        }
    }
    std::wstring block;
    for (const auto& [name, value] : variables) block += name + L"=" + value + L'\0';
    return block + L'\0';
}

// ReadFile fails or reads nothing once every write end is closed, and that ends the loop.
void drain(HANDLE pipe, std::string& into) {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) into.append(buffer, got);
}

}  // namespace

ChildResult run_child(const Child& child) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE pipes[4] = {};  // out read, out write, err read, err write
    // If either pipe cannot be created, or the process cannot be started, the result is a default
    // one.
    if (!CreatePipe(&pipes[0], &pipes[1], &inherit, 0) || !CreatePipe(&pipes[2], &pipes[3], &inherit, 0)) return {};
    const Handle out_read(pipes[0]), err_read(pipes[2]);
    Handle out_write(pipes[1]), err_write(pipes[3]);
    // Only the write ends may be inherited, so the child holds no read end that could keep a pipe
    // open.
    SetHandleInformation(pipes[0], HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(pipes[2], HANDLE_FLAG_INHERIT, 0);

    std::wstring line = quoted(wide(child.program));
    for (const auto& argument : child.arguments) line += L" " + quoted(wide(argument));
    std::wstring environment = environment_block(child);
    const std::wstring folder = wide(child.folder);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = pipes[1];
    startup.hStdError = pipes[3];
    PROCESS_INFORMATION process{};
    // TRUE lets the child inherit the write ends, CREATE_UNICODE_ENVIRONMENT matches the UTF-16
    // block, and an empty folder keeps the test's own folder. CreateProcessW may write into the
    // command line, hence line.data() on a mutable string.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW,
                        environment.data(), folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
        return {};
    }
    const Handle process_handle(process.hProcess), thread_handle(process.hThread);
    out_write.reset();  // the child holds the write ends now: the reads end when it does
    err_write.reset();

    ChildResult result;
    // Reading while waiting stops a child that fills a pipe from blocking on it until the limit.
    std::thread out_reader([&] { drain(out_read.get(), result.out); });
    std::thread err_reader([&] { drain(err_read.get(), result.err); });
    const DWORD limit = static_cast<DWORD>(std::chrono::milliseconds(child.time_limit).count());
    const bool ended = WaitForSingleObject(process.hProcess, limit) == WAIT_OBJECT_0;
    // A child past its limit is ended with code 1, and its exit code is not recorded. The readers
    // still finish, because termination releases the write ends.
    if (!ended) TerminateProcess(process.hProcess, 1);
    out_reader.join();
    err_reader.join();
    DWORD code = 0;
    if (ended && GetExitCodeProcess(process.hProcess, &code)) result.exit_code = static_cast<int>(code);
    return result;
}

// Each LF becomes CR LF before conversion, so "a\nb" comes out as "a\r\nb". The console's output
// code page is used, or the system's ANSI code page when the console's is reported as 0.
std::string terminal_bytes(const std::string& utf8) {
    std::wstring text;
    for (const wchar_t c : wide(utf8)) text += c == L'\n' ? std::wstring(L"\r\n") : std::wstring(1, c);
    UINT code_page = GetConsoleOutputCP();
    if (code_page == 0) code_page = GetACP();
    const int length = WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string bytes(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length, nullptr,
                        nullptr);
    return bytes;
}

}  // namespace strevo::test
