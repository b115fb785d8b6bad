// Waiting for sockets to become ready, with the system's poll: poll() on Linux, WSAPoll on
// Windows. The plain event loop (no window) sleeps here.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>

namespace strevo {

struct PolledSocket {
    std::intptr_t socket = -1;
    bool want_read = false;
    bool want_write = false;
    // Set by poll_sockets.
    bool readable = false;
    bool writable = false;
    bool failed = false;
};

// Returns once a socket is ready or `timeout` has passed (a negative timeout waits without
// end; no sockets: a plain sleep). The number of ready sockets; -1 when the system refused.
int poll_sockets(std::span<PolledSocket> sockets, std::chrono::milliseconds timeout);

}  // namespace strevo
