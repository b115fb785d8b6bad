// Files on the disk through POSIX calls, whose errors name their cause (ENOSPC, EACCES …).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/atomic_file.h"

namespace strevo {
namespace {

// Reads errno at the moment of the call, so it must run right after the failing system call and
// before anything else can change errno. The generic category lets callers compare the result with
// std::errc values.
std::error_code last_error() { return {errno, std::generic_category()}; }

// Owns one descriptor and closes it at the end of its scope; copying is deleted, so two objects
// never close the same number. A negative value means there is nothing to close.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closing can report a write error of its own (on a network file system).
    std::error_code close() {
        const int fd = fd_;
        // Marked closed before ::close runs, so the destructor never closes the number a second
        // time, even when this close fails.
        fd_ = -1;
        return ::close(fd) == 0 ? std::error_code() : last_error();
    }

  private:
    int fd_;
};

// Opens the path with the given flags, fsyncs it and closes through close(), so an error at close
// is reported as well; on an early return the destructor closes the descriptor.
std::error_code sync(const std::filesystem::path& path, int flags) {
    FileDescriptor file(::open(path.c_str(), flags | O_CLOEXEC));
    if (file.get() < 0) return last_error();
    if (::fsync(file.get()) != 0) return last_error();
    return file.close();
}

}  // namespace

// file_too_large counts as a full disk; read_whole_file also returns it for a file over its limit.
// For example, ENOSPC gives disk_full, EROFS gives no_permission and EIO gives other.
WriteFailure kind_of_failure(const std::error_code& error) {
    if (error == std::errc::no_space_on_device || error == std::errc::file_too_large) return WriteFailure::disk_full;
    if (error == std::errc::permission_denied || error == std::errc::read_only_file_system ||
        error == std::errc::operation_not_permitted)
        return WriteFailure::no_permission;
    return WriteFailure::other;
}

std::error_code write_new_file(const std::filesystem::path& path, std::string_view bytes) {
    // O_TRUNC empties an existing file before the write; mode 0644 applies only when the file is
    // created.
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (file.get() < 0) return last_error();
    while (!bytes.empty()) {
        // write may take fewer bytes than asked, so the loop goes on with the rest. For example,
        // with 100 000 bytes and 65 536 written, the next round writes the remaining 34 464.
        const ssize_t written = ::write(file.get(), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        // A write of 0 bytes with data left would loop without end, so it is reported as io_error.
        if (written <= 0) return written < 0 ? last_error() : std::make_error_code(std::errc::io_error);
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    // The close result is returned, since a write error can first show up at close.
    return file.close();
}

std::error_code read_whole_file(const std::filesystem::path& path, std::string& content,
                                size_t limit) {
    // On a failed read, content keeps whatever was read before the failure.
    content.clear();
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) return last_error();
    char buffer[65536];
    while (true) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return last_error();
        if (got == 0) return {};
        // Checked before the append. With limit 100 000, content 65 536 and got 65 536, the sum
        // 131 072 is over the limit, and content stays at 65 536. A file of exactly limit bytes is
        // accepted.
        if (content.size() + static_cast<size_t>(got) > limit)
            return std::make_error_code(std::errc::file_too_large);
        content.append(buffer, static_cast<size_t>(got));
    }
}

unsigned long process_number() {
    return static_cast<unsigned long>(::getpid());
}

std::error_code last_system_error() {
    // An errno of 0 means no error. set_last_system_error stores error.value() back into errno
    // whatever the error's category is.
    return errno == 0 ? std::error_code() : last_error();
}

void set_last_system_error(const std::error_code& error) {
    errno = error ? error.value() : 0;
}

// fsync does not need write access, so opening the file read-only is enough.
std::error_code flush_to_disk(const std::filesystem::path& path) { return sync(path, O_RDONLY); }

// A rename puts a file over a file, never over a folder.
std::error_code can_be_replaced(const std::filesystem::path& file) {
    std::error_code error;
    // symlink_status does not follow a link, so a link to a folder is not a directory here. An
    // error such as a missing file is not a directory either, so it gives {}.
    if (std::filesystem::is_directory(std::filesystem::symlink_status(file, error)))
        return std::make_error_code(std::errc::is_a_directory);
    return {};
}

// The rename lasts once the folder that holds both names is on the disk too.
std::error_code move_into_place(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return last_error();
    // A bare name such as "out.xlsx" syncs "."; "data/out.xlsx" syncs "data".
    const std::filesystem::path folder = to.has_parent_path() ? to.parent_path() : ".";
    sync(folder, O_RDONLY | O_DIRECTORY);  // a folder some systems cannot sync still holds the file
    return {};
}

}  // namespace strevo
