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

namespace strevo {

class FolderLock {
  public:
    FolderLock() = default;
    // Waits for the folder's turn and takes it. Where the folder cannot be locked (it is not
    // there, or its file system has no locks) the lock is not held, and the caller goes on
    // as it would without other processes.
    explicit FolderLock(const std::filesystem::path& folder);
    ~FolderLock() { release(); }
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool held() const { return handle_ != no_handle; }
    void release();
    // The system's handle of the lock, for a process that takes it over.
    std::intptr_t native_handle() const { return handle_; }

  private:
    static constexpr std::intptr_t no_handle = -1;
    std::intptr_t handle_ = no_handle;
};

// A file this process holds as long as it runs; the system lets go of it when the process
// ends, however it ends. On Windows a held file cannot be removed or replaced meanwhile.
class HeldFile {
  public:
    HeldFile() = default;
    // Not held when the file cannot be opened.
    explicit HeldFile(const std::filesystem::path& file);
    ~HeldFile() { release(); }
    HeldFile(HeldFile&& other) noexcept;
    HeldFile& operator=(HeldFile&& other) noexcept;
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    bool held() const { return handle_ != no_handle; }
    void release();

  private:
    static constexpr std::intptr_t no_handle = -1;
    std::intptr_t handle_ = no_handle;
};

// Whether some process holds the file (this one too, through a HeldFile of its own).
bool held_elsewhere(const std::filesystem::path& file);

}  // namespace strevo
