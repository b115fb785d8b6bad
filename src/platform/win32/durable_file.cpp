// Files on the disk through the Win32 API, whose errors name their cause
// (ERROR_DISK_FULL, ERROR_ACCESS_DENIED …).
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/atomic_file.h"

namespace strevo {
namespace {

// Reads GetLastError at once, before another call can replace it. The system category keeps the
// Win32 code as its value.
std::error_code last_error() { return {static_cast<int>(GetLastError()), std::system_category()}; }

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using FileHandle = std::unique_ptr<void, HandleCloser>;

// A failed open becomes an empty FileHandle, so callers test it with !file. CREATE_ALWAYS creates
// or empties the file, while OPEN_EXISTING never creates one.
FileHandle open_for_writing(const std::filesystem::path& path, DWORD disposition) {
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    return FileHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

}  // namespace

WriteFailure kind_of_failure(const std::error_code& error) {
    // std::errc values are tested first, then raw Win32 codes, but only for the system category.
    // ERROR_SHARING_VIOLATION, a file another program holds open, counts as no_permission.
    if (error == std::errc::no_space_on_device || error == std::errc::file_too_large) return WriteFailure::disk_full;
    if (error == std::errc::permission_denied || error == std::errc::read_only_file_system) return WriteFailure::no_permission;
    if (error.category() != std::system_category()) return WriteFailure::other;
    switch (static_cast<DWORD>(error.value())) {
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return WriteFailure::disk_full;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
        case ERROR_SHARING_VIOLATION:
            return WriteFailure::no_permission;
        default:
            return WriteFailure::other;
    }
}

std::error_code write_new_file(const std::filesystem::path& path, std::string_view bytes) {
    const FileHandle file = open_for_writing(path, CREATE_ALWAYS);
    if (!file) return last_error();
    while (!bytes.empty()) {
        DWORD written = 0;
        // WriteFile takes a DWORD length, so a write is at most 1 GiB (1 << 30); 3 GiB takes three
        // rounds.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
        if (!WriteFile(file.get(), bytes.data(), chunk, &written, nullptr)) return last_error();
        // Writing 0 bytes with data left would loop without end.
        if (written == 0) return std::make_error_code(std::errc::io_error);
        bytes.remove_prefix(written);
    }
    return {};
}

std::error_code read_whole_file(const std::filesystem::path& path, std::string& content,
                                size_t limit) {
    content.clear();
    // FILE_SHARE_DELETE lets other programs rename or delete the file while it is read.
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return last_error();
    const FileHandle file(handle);
    char buffer[65536];
    while (true) {
        DWORD got = 0;
        if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) return last_error();
        if (got == 0) return {};
        // Checked before the append, as in the POSIX version: content never grows past limit, and
        // a file of exactly limit bytes is accepted.
        if (content.size() + got > limit) return std::make_error_code(std::errc::file_too_large);
        content.append(buffer, got);
    }
}

unsigned long process_number() {
    return GetCurrentProcessId();
}

std::error_code last_system_error() {
    const DWORD error = GetLastError();
    // 0 is the code for success.
    return error == 0 ? std::error_code()
                      : std::error_code(static_cast<int>(error), std::system_category());
}

// A cause the C library gave (errno) is told as the system's own code for the same cause.
void set_last_system_error(const std::error_code& error) {
    if (!error) {
        SetLastError(0);
    } else if (error.category() == std::system_category()) {
        SetLastError(static_cast<DWORD>(error.value()));
    } else {
        // A generic code maps through kind_of_failure to one of three Win32 codes: ENOSPC gives
        // ERROR_DISK_FULL, and an unmatched cause gives ERROR_WRITE_FAULT.
        switch (kind_of_failure(error)) {
            case WriteFailure::disk_full:
                SetLastError(ERROR_DISK_FULL);
                break;
            case WriteFailure::no_permission:
                SetLastError(ERROR_ACCESS_DENIED);
                break;
            case WriteFailure::other:
                SetLastError(ERROR_WRITE_FAULT);
                break;
        }
    }
}

std::error_code flush_to_disk(const std::filesystem::path& path) {
    // FlushFileBuffers needs a handle with write access, so the file is opened for writing;
    // OPEN_EXISTING fails on a missing file instead of creating it.
    const FileHandle file = open_for_writing(path, OPEN_EXISTING);
    if (!file) return last_error();
    return FlushFileBuffers(file.get()) ? std::error_code() : last_error();
}

// A folder, a read-only file and a file another program holds open without sharing its
// removal (a workbook open in a spreadsheet program) cannot be replaced.
std::error_code can_be_replaced(const std::filesystem::path& file) {
    const DWORD attributes = GetFileAttributesW(file.c_str());
    // A file that does not exist, or whose attributes cannot be read, leaves nothing in the way,
    // so the result is {}.
    if (attributes == INVALID_FILE_ATTRIBUTES) return {};
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return std::make_error_code(std::errc::is_a_directory);
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return {static_cast<int>(ERROR_ACCESS_DENIED), std::system_category()};
    // Asking for DELETE access fails with a sharing violation while another program holds the file
    // without sharing its removal. The handle is only a test and is closed at once.
    HANDLE handle =
        CreateFileW(file.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return last_error();
    CloseHandle(handle);
    return {};
}

// Write-through: the move has reached the disk when the call returns.
std::error_code move_into_place(const std::filesystem::path& from, const std::filesystem::path& to) {
    // MOVEFILE_REPLACE_EXISTING lets the move put the file over an existing one.
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
    return last_error();
}

}  // namespace strevo
