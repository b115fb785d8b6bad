// The few socket calls the loopback ports make, over POSIX sockets or Winsock (the build picks
// one implementation). Every socket here is TCP on a literal loopback address.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace strevo::demo::sockets {

// A descriptor or a Winsock SOCKET; Winsock's INVALID_SOCKET is -1 here too.
using Handle = std::intptr_t;
constexpr Handle invalid = -1;

void close(Handle socket);

// A stream socket bound to the address ("127.0.0.2", "::1") and port (0: any), not yet
// listening; invalid when the address is no literal or the port is taken.
Handle bound(const char* address, int port);
int local_port(Handle socket);
bool listen(Handle socket);
// The next waiting connection, non-blocking; invalid when there is none.
Handle accept_waiting(Handle listener);

// Reads and drops what the peer sent; false once the peer has closed or the socket failed.
bool drain(Handle socket);

// Blocks until at least one of the sockets can be read (a connection waits, bytes arrived,
// the peer closed); `ready` then says which. False on a failure of the wait itself.
bool wait_readable(std::span<const Handle> sockets, std::vector<bool>& ready);

// A way to end such a wait from another thread: after wake(write_end), read_end is
// readable. Both are closed with close().
bool open_wakeup(Handle& read_end, Handle& write_end);
void wake(Handle write_end);

}  // namespace strevo::demo::sockets
