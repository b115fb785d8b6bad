#include "platform/terminal.h"

#include <windows.h>

#include <algorithm>
#include <string>

namespace strevo {
namespace {

std::wstring wide_from_utf8(std::string_view utf8) {
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(std::max(length, 0)), L'\0');
    if (length > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

// What a reader of a file or pipe on this machine expects: the console's code page, or the
// system's when there is no console. A character it lacks becomes "?".
std::string in_console_code_page(const std::wstring& wide) {
    UINT code_page = GetConsoleOutputCP();
    if (code_page == 0) code_page = GetACP();
    const int size = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(code_page, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(std::max(length, 0)), '\0');
    if (length > 0) WideCharToMultiByte(code_page, 0, wide.data(), size, bytes.data(), length, nullptr, nullptr);
    return bytes;
}

HANDLE stream_handle(TerminalStream stream) {
    const DWORD which = stream == TerminalStream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
    HANDLE handle = GetStdHandle(which);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) return handle;
    // A program started from a console but built for the desktop has no handles of its own.
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return nullptr;
    handle = GetStdHandle(which);
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

bool write_wide(TerminalStream stream, const std::wstring& text) {
    HANDLE handle = stream_handle(stream);
    if (handle == nullptr) return false;
    DWORD written = 0;
    if (GetFileType(handle) == FILE_TYPE_CHAR) {
        return WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written,
                             nullptr) != 0;
    }
    const std::string bytes = in_console_code_page(text);
    return WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) != 0;
}

}  // namespace

bool write_terminal_line(TerminalStream stream, std::string_view utf8) {
    return write_wide(stream, wide_from_utf8(utf8) + L"\r\n");
}

bool write_terminal_text(TerminalStream stream, std::string_view utf8) {
    return write_wide(stream, wide_from_utf8(utf8));
}

// A console answers GetConsoleMode; a file, a pipe and the NUL device (a character device
// too) do not.
bool is_terminal(TerminalStream stream) {
    HANDLE handle =
        GetStdHandle(stream == TerminalStream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace strevo
