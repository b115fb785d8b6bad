// Turns and holds through files opened without sharing: a file the system closes when its
// process ends. A turn is a hidden lock file in the folder, opened by one process at a time
// and removed when it is closed; a child that inherits its handle (the clean-up script)
// keeps the turn until it ends. A held file is opened for reading with nothing shared but
// reading, so that no one removes or replaces it while it is held.
#include "platform/folder_lock.h"

#include <windows.h>

#include <chrono>
#include <utility>

namespace strevo {
namespace {

constexpr wchar_t lock_file_name[] = L".strevo.lock";

HANDLE handle_of(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}
std::intptr_t number_of(HANDLE handle) {
    return reinterpret_cast<std::intptr_t>(handle);
}

// Someone else has the lock file open, or is just closing it (its removal is pending): the
// turn comes soon. Any other failure (a folder that is not there or takes no file) means the
// folder cannot be locked at all.
bool turn_comes(const std::filesystem::path& lock_file, DWORD error) {
    if (error == ERROR_SHARING_VIOLATION) return true;
    if (error != ERROR_ACCESS_DENIED) return false;
    if (GetFileAttributesW(lock_file.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    const DWORD why = GetLastError();
    return why != ERROR_FILE_NOT_FOUND && why != ERROR_PATH_NOT_FOUND;
}

std::intptr_t take_turn(const std::filesystem::path& folder) {
    const std::filesystem::path lock_file = folder / lock_file_name;
    // A lock file that stays "being removed" for long is no one's turn: the folder is given
    // up on rather than waited for without end.
    const auto pending_limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        HANDLE handle =
            CreateFileW(lock_file.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                        OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (handle != INVALID_HANDLE_VALUE) return number_of(handle);
        const DWORD error = GetLastError();
        if (!turn_comes(lock_file, error)) return -1;
        if (error != ERROR_SHARING_VIOLATION && std::chrono::steady_clock::now() > pending_limit)
            return -1;
        Sleep(5);
    }
}

}  // namespace

void SystemHandle::close() {
    if (open()) CloseHandle(handle_of(std::exchange(handle_, none)));
}

FolderLock::FolderLock(const std::filesystem::path& folder) : handle_(take_turn(folder)) {}

HeldFile::HeldFile(const std::filesystem::path& file) {
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) handle_ = SystemHandle(number_of(handle));
}

// Asking for the right to remove the file fails with a sharing violation while anyone holds it.
bool held_elsewhere(const std::filesystem::path& file) {
    HANDLE handle =
        CreateFileW(file.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
    CloseHandle(handle);
    return false;
}

}  // namespace strevo
