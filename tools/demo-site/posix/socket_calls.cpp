/*
 * POSIX side of the small socket layer behind the loopback ports. A Handle is a file descriptor,
 * and sockets::invalid is returned when no socket could be made. bound parses a numeric IPv4 or
 * IPv6 address and returns a TCP socket that is bound but not yet listening. listen,
 * accept_waiting, drain and wait_readable then serve the silent listener's poll loop, while
 * open_wakeup and wake give that loop a pipe that ends it. Every descriptor is opened
 * close-on-exec.
 */
#include "socket_calls.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace strevo::demo::sockets {
namespace {

int fd(Handle socket) {
    return static_cast<int>(socket);
}

}  // namespace

void close(Handle socket) {
    ::close(fd(socket));
}

// Only literal addresses are accepted, IPv4 first, so a host name gives invalid. Port 0 lets the
// system choose, and local_port reads the choice back.
Handle bound(const char* address, int port) {
    sockaddr_storage storage{};
    socklen_t length = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    if (inet_pton(AF_INET, address, &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<uint16_t>(port));
        length = sizeof *v4;
    } else if (inet_pton(AF_INET6, address, &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<uint16_t>(port));
        length = sizeof *v6;
    } else {
        return invalid;
    }
    const int socket = ::socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) return invalid;
    // If bind fails, for instance because the port is taken on that address, the socket is closed
    // before invalid is returned.
    if (bind(socket, reinterpret_cast<sockaddr*>(&storage), length) != 0) {
        ::close(socket);
        return invalid;
    }
    return socket;
}

int local_port(Handle socket) {
    sockaddr_storage storage{};
    socklen_t length = sizeof storage;
    // Returns 0 when getsockname fails, and start and reserve then pass that 0 on as their own
    // failure value.
    if (getsockname(fd(socket), reinterpret_cast<sockaddr*>(&storage), &length) != 0) return 0;
    if (storage.ss_family == AF_INET6) {
        return ntohs(reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port);
    }
    return ntohs(reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
}

bool listen(Handle socket) {
    return ::listen(fd(socket), SOMAXCONN) == 0;
}

Handle accept_waiting(Handle listener) {
    // Accepted connections are non-blocking, so drain never stalls the serving thread. Returns
    // invalid when nothing was waiting or accept failed.
    const int accepted = accept4(fd(listener), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    return accepted < 0 ? invalid : accepted;
}

// Reads at most 4096 bytes and throws them away. It returns false when the peer closed (0 bytes)
// or on a real error; EAGAIN and EINTR count as still open, so the connection is kept.
bool drain(Handle socket) {
    char buffer[4096];
    const ssize_t n = recv(fd(socket), buffer, sizeof buffer, 0);
    return n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR));
}

// Blocks with no timeout until at least one handle is readable, has an error or hung up, since any
// nonzero revents counts as ready. On failure `ready` is left as it was.
bool wait_readable(std::span<const Handle> sockets, std::vector<bool>& ready) {
    std::vector<pollfd> watched;
    for (const Handle socket : sockets) watched.push_back({fd(socket), POLLIN, 0});
    if (poll(watched.data(), watched.size(), -1) < 0) return false;
    ready.clear();
    for (const pollfd& p : watched) ready.push_back(p.revents != 0);
    return true;
}

bool open_wakeup(Handle& read_end, Handle& write_end) {
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) return false;
    read_end = pipe_ends[0];
    write_end = pipe_ends[1];
    return true;
}

// One byte on the pipe makes its read end readable, which ends the poll loop. The byte is never
// read, and a failed write is ignored.
void wake(Handle write_end) {
    const char stop_byte = 0;
    [[maybe_unused]] const auto written = write(fd(write_end), &stop_byte, 1);
}

}  // namespace strevo::demo::sockets
