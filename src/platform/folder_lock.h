// Strevo processes that share a folder take turns there: placing the program's files beside
// it or removing them, and saving a set of files into it. A turn is a lock that the system
// releases when its holder ends, however it ends (a crash, a kill), so a process that is
// gone never keeps the others waiting.
//
// Beside the turns, each process holds its clean-up script as long as it runs: whether
// another process still holds it says whether another Strevo of the folder is running.
#pragma once

#include <cstdint>
#include <filesystem>
#include <utility>

namespace strevo {

// An open file or lock of the system's (a descriptor on Linux, a HANDLE on Windows), closed
// when its owner ends.
class SystemHandle {
  public:
    SystemHandle() = default;
    explicit SystemHandle(std::intptr_t handle) : handle_(handle) {}
    ~SystemHandle() { close(); }
    SystemHandle(SystemHandle&& other) noexcept : handle_(std::exchange(other.handle_, none)) {}
    SystemHandle& operator=(SystemHandle&& other) noexcept {
        if (this != &other) {
            close();
            handle_ = std::exchange(other.handle_, none);
        }
        return *this;
    }
    SystemHandle(const SystemHandle&) = delete;
    SystemHandle& operator=(const SystemHandle&) = delete;

    bool open() const { return handle_ != none; }
    std::intptr_t get() const { return handle_; }
    void close();

  private:
    static constexpr std::intptr_t none = -1;
    std::intptr_t handle_ = none;
};

class FolderLock {
  public:
    FolderLock() = default;
    // Waits for the folder's turn and takes it. Where the folder cannot be locked (it is not
    // there, or its file system has no locks) the lock is not held, and the caller goes on
    // as it would without other processes.
    explicit FolderLock(const std::filesystem::path& folder);

    bool held() const { return handle_.open(); }
    void release() { handle_.close(); }
    // The system's handle of the lock, for a process that takes it over.
    std::intptr_t native_handle() const { return handle_.get(); }

  private:
    SystemHandle handle_;
};

// A file this process holds as long as it runs; the system lets go of it when the process
// ends, however it ends. On Windows a held file cannot be removed or replaced meanwhile.
class HeldFile {
  public:
    HeldFile() = default;
    // Not held when the file cannot be opened.
    explicit HeldFile(const std::filesystem::path& file);

    bool held() const { return handle_.open(); }
    void release() { handle_.close(); }

  private:
    SystemHandle handle_;
};

// Whether some process holds the file (this one too, through a HeldFile of its own).
bool held_elsewhere(const std::filesystem::path& file);

}  // namespace strevo
