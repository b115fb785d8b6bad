/*
 * Implements the loopback socket calls over Winsock, converting each Handle to a SOCKET and back.
 * Winsock is started once, on the first call that needs a socket. A caller binds, listens, then
 * waits in wait_readable on listeners, accepted connections and the wake-up's read end. Accepted
 * connections are made non-blocking so drain returns when nothing is waiting. The wake-up is a
 * pair of connected loopback UDP sockets, so another thread can end the wait with a one-byte
 * datagram.
 */
#include "socket_calls.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace strevo::demo::sockets {
namespace {

SOCKET handle(Handle socket) {
    return static_cast<SOCKET>(socket);
}

bool winsock_started() {
    // The static's initializer runs WSAStartup exactly once, even with several threads; a failure
    // is kept, and every later call that checks it returns invalid.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

// Not inherited: a program the site might start must not keep its ports open.
Handle new_socket(int family, int type, int protocol) {
    if (!winsock_started()) return invalid;
    const SOCKET s = WSASocketW(family, type, protocol, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    return s == INVALID_SOCKET ? invalid : static_cast<Handle>(s);
}

// Tries the IPv4 literal first, then IPv6, and returns the length bind needs, or 0 for neither:
// "::1" fails the IPv4 parse and yields sizeof(sockaddr_in6). The port is stored in network byte
// order.
int address_of(const char* text, int port, sockaddr_storage& storage) {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    if (inet_pton(AF_INET, text, &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<u_short>(port));
        return sizeof *v4;
    }
    if (inet_pton(AF_INET6, text, &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<u_short>(port));
        return sizeof *v6;
    }
    return 0;
}

}  // namespace

void close(Handle socket) {
    closesocket(handle(socket));
}

Handle bound(const char* address, int port) {
    if (!winsock_started()) return invalid;
    sockaddr_storage storage{};
    const int length = address_of(address, port, storage);
    if (length == 0) return invalid;
    const Handle socket = new_socket(storage.ss_family, SOCK_STREAM, IPPROTO_TCP);
    if (socket == invalid) return invalid;
    // Windows lets a later socket with SO_REUSEADDR take over a bound port; this one keeps it,
    // as a bound port is kept on Linux.
    const BOOL yes = TRUE;
    setsockopt(handle(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes),
               sizeof yes);
    if (bind(handle(socket), reinterpret_cast<const sockaddr*>(&storage), length) != 0) {
        close(socket);
        return invalid;
    }
    return socket;
}

// Reads back the port the system chose after a bind to port 0; gives 0 if getsockname fails.
int local_port(Handle socket) {
    sockaddr_storage storage{};
    int length = sizeof storage;
    if (getsockname(handle(socket), reinterpret_cast<sockaddr*>(&storage), &length) != 0) return 0;
    if (storage.ss_family == AF_INET6) {
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_port);
    }
    return ntohs(reinterpret_cast<const sockaddr_in*>(&storage)->sin_port);
}

bool listen(Handle socket) {
    return ::listen(handle(socket), SOMAXCONN) == 0;
}

Handle accept_waiting(Handle listener) {
    const SOCKET accepted = accept(handle(listener), nullptr, nullptr);
    if (accepted == INVALID_SOCKET) return invalid;
    // With FIONBIO set, recv in drain reports WSAEWOULDBLOCK instead of blocking when no bytes are
    // waiting.
    u_long non_blocking = 1;
    ioctlsocket(accepted, FIONBIO, &non_blocking);
    return static_cast<Handle>(accepted);
}

bool drain(Handle socket) {
    char buffer[4096];
    const int n = recv(handle(socket), buffer, sizeof buffer, 0);
    if (n > 0) return true;
    // A return of 0 means the peer closed, so error stays 0 and drain gives false; WSAEWOULDBLOCK
    // (nothing left to read) and WSAEINTR keep the connection.
    const int error = n < 0 ? WSAGetLastError() : 0;
    return error == WSAEWOULDBLOCK || error == WSAEINTR;
}

bool wait_readable(std::span<const Handle> sockets, std::vector<bool>& ready) {
    std::vector<WSAPOLLFD> watched;
    for (const Handle socket : sockets) watched.push_back({handle(socket), POLLRDNORM, 0});
    // A timeout of -1 waits without limit. Any nonzero revents, including an error or a hang-up,
    // counts as ready.
    if (WSAPoll(watched.data(), static_cast<ULONG>(watched.size()), -1) == SOCKET_ERROR)
        return false;
    ready.clear();
    for (const WSAPOLLFD& p : watched) ready.push_back(p.revents != 0);
    return true;
}

// Winsock waits on sockets only, so the wake-up is a datagram from one loopback socket to
// another rather than a pipe.
bool open_wakeup(Handle& read_end, Handle& write_end) {
    read_end = new_socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    write_end = new_socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    // Binding the reader to port 0 and reading back its address lets the writer connect to it, so
    // wake can send without naming an address. If any step fails, both sockets are closed and set
    // to invalid.
    const bool connected =
        read_end != invalid && write_end != invalid &&
        bind(handle(read_end), reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
        getsockname(handle(read_end), reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
        connect(handle(write_end), reinterpret_cast<const sockaddr*>(&address), length) == 0;
    if (connected) return true;
    if (read_end != invalid) close(read_end);
    if (write_end != invalid) close(write_end);
    read_end = write_end = invalid;
    return false;
}

void wake(Handle write_end) {
    // Only the datagram's arrival matters: it makes read_end readable, whatever the byte's value.
    const char stop_byte = 0;
    send(handle(write_end), &stop_byte, 1, 0);
}

}  // namespace strevo::demo::sockets
