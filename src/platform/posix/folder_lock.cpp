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

}  // namespace

void SystemHandle::close() {
    if (open()) ::close(static_cast<int>(std::exchange(handle_, none)));
}

// The folder itself is locked: no lock file has to be made, or removed by the last one out.
FolderLock::FolderLock(const std::filesystem::path& folder)
    : handle_(open_locked(folder, O_RDONLY | O_DIRECTORY, LOCK_EX)) {}

HeldFile::HeldFile(const std::filesystem::path& file) : handle_(open_locked(file, O_RDONLY, LOCK_SH)) {}

bool held_elsewhere(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

}  // namespace strevo
