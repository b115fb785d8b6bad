/*
 * Waits with WSAPoll until some of the given sockets can be read or written, or the timeout
 * passes. It writes each socket's readiness back into its PolledSocket and returns how many are
 * ready, 0 on timeout or -1 on failure.
 */
#include "platform/socket_poll.h"

#include <winsock2.h>

#include <vector>

namespace strevo {

int poll_sockets(std::span<PolledSocket> sockets, std::chrono::milliseconds timeout) {
    // Any negative timeout waits without end; -1 ms becomes INFINITE here and -1 for WSAPoll.
    const DWORD wait = timeout.count() < 0 ? INFINITE : static_cast<DWORD>(timeout.count());
    // WSAPoll refuses an empty set: with nothing to watch the wait is a sleep.
    if (sockets.empty()) {
        SleepEx(wait, FALSE);
        return 0;
    }
    std::vector<WSAPOLLFD> fds;
    fds.reserve(sockets.size());
    for (const PolledSocket& s : sockets) {
        const SHORT events = static_cast<SHORT>((s.want_read ? POLLRDNORM : 0) | (s.want_write ? POLLWRNORM : 0));
        // fds keeps the order of sockets, so fds[i] answers for sockets[i] below.
        fds.push_back({static_cast<SOCKET>(s.socket), events, 0});
    }
    const int ready = WSAPoll(fds.data(), static_cast<ULONG>(fds.size()), timeout.count() < 0 ? -1 : static_cast<INT>(timeout.count()));
    if (ready == SOCKET_ERROR) return -1;
    for (size_t i = 0; i < sockets.size(); ++i) {
        sockets[i].readable = (fds[i].revents & POLLRDNORM) != 0;
        sockets[i].writable = (fds[i].revents & POLLWRNORM) != 0;
        // WSAPoll reports these conditions even though they were never asked for.
        sockets[i].failed = (fds[i].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
    }
    return ready;
}

}  // namespace strevo
