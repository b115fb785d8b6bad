// Turns and holds through flock(2): a lock belongs to the open file, which the system closes
// when its process ends; a child that inherits the open file (the clean-up script) keeps the
// lock until it ends too.
#include "platform/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace strevo {
namespace {

int open_locked(const std::filesystem::path& path, int open_flags, int lock) {
    const int fd = ::open(path.c_str(), open_flags | O_CLOEXEC);
    if (fd < 0) return -1;
    while (::flock(fd, lock) != 0) {
        if (errno == EINTR) continue;
        ::close(fd);
        return -1;
    }
    return fd;
}

void close_handle(std::intptr_t& handle, std::intptr_t none) {
    if (handle != none) ::close(static_cast<int>(handle));
    handle = none;
}

}  // namespace

// The folder itself is locked: no lock file has to be made, or removed by the last one out.
FolderLock::FolderLock(const std::filesystem::path& folder)
    : handle_(open_locked(folder, O_RDONLY | O_DIRECTORY, LOCK_EX)) {}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : handle_(std::exchange(other.handle_, no_handle)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        release();
        handle_ = std::exchange(other.handle_, no_handle);
    }
    return *this;
}

void FolderLock::release() {
    close_handle(handle_, no_handle);
}

HeldFile::HeldFile(const std::filesystem::path& file)
    : handle_(open_locked(file, O_RDONLY, LOCK_SH)) {}

HeldFile::HeldFile(HeldFile&& other) noexcept : handle_(std::exchange(other.handle_, no_handle)) {}

HeldFile& HeldFile::operator=(HeldFile&& other) noexcept {
    if (this != &other) {
        release();
        handle_ = std::exchange(other.handle_, no_handle);
    }
    return *this;
}

void HeldFile::release() {
    close_handle(handle_, no_handle);
}

bool held_elsewhere(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

}  // namespace strevo
