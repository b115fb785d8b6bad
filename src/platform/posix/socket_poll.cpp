/*
 * Copies each PolledSocket into a pollfd, waits in poll, and copies the returned flags back by
 * index into the same structs, so sockets and fds stay in the same order.
 */
#include "platform/socket_poll.h"

#include <poll.h>

#include <cerrno>
#include <vector>

namespace strevo {

int poll_sockets(std::span<PolledSocket> sockets, std::chrono::milliseconds timeout) {
    std::vector<pollfd> fds;
    fds.reserve(sockets.size());
    for (const PolledSocket& s : sockets) {
        // With neither want flag set, events is 0, and poll still reports errors and hang-ups for
        // that socket.
        const short events = static_cast<short>((s.want_read ? POLLIN : 0) | (s.want_write ? POLLOUT : 0));
        fds.push_back({static_cast<int>(s.socket), events, 0});
    }
    // Any negative timeout becomes -1, so poll waits without end; 250 ms becomes 250.
    const int ready = ::poll(fds.data(), fds.size(), timeout.count() < 0 ? -1 : static_cast<int>(timeout.count()));
    if (ready < 0) return errno == EINTR ? 0 : -1;  // a signal: the caller looks again
    for (size_t i = 0; i < sockets.size(); ++i) {
        sockets[i].readable = (fds[i].revents & POLLIN) != 0;
        sockets[i].writable = (fds[i].revents & POLLOUT) != 0;
        // poll reports these three conditions even when they are not asked for, so a socket can be
        // readable and failed at once.
        sockets[i].failed = (fds[i].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
    }
    return ready;
}

}  // namespace strevo
