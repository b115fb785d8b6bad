/*
 * Implements the test socket helpers on Winsock. Winsock is started once, on first use, and
 * listeners bind the loopback address on a port the system chooses. Every wait goes through
 * WSAPoll with a timeout, and sockets stay blocking except inside send_all. client_port lets an
 * HTTPS test server be reached through the TLS front: it asks the front for a TLS port over a
 * control connection and returns that port instead of the server's.
 */
#include <httplib.h>  // before any other Windows header: it brings in Winsock 2 itself
#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/sockets.h"

namespace strevo::test {
namespace {

void start_winsock() {
    // The function-local static runs WSAStartup for version 2.2 only once, however many callers
    // reach it.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    (void)started;
}

SOCKET handle(Socket socket) { return static_cast<SOCKET>(socket); }

}  // namespace

Socket listen_on_loopback(int& port) {
    start_winsock();
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // With the port left at 0, the system picks a free one, and getsockname reads it back into
    // `port`.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(s, 64);
    int length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return static_cast<Socket>(s);
}

Socket accept_within(Socket listener, int milliseconds) {
    if (!readable_within(listener, milliseconds)) return no_socket;
    const SOCKET s = accept(handle(listener), nullptr, nullptr);
    return s == INVALID_SOCKET ? no_socket : static_cast<Socket>(s);
}

Socket connect_to(const std::string& host, int port) {
    start_winsock();
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    // inet_pton takes only a numeric IPv4 address, so `host` is never looked up by name.
    inet_pton(AF_INET, host.c_str(), &address.sin_addr);
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        closesocket(s);
        return no_socket;
    }
    return static_cast<Socket>(s);
}

void close_socket(Socket socket) { closesocket(handle(socket)); }

bool readable_within(Socket socket, int milliseconds) {
    WSAPOLLFD p{handle(socket), POLLRDNORM, 0};
    // Any reported event counts, so a socket whose peer has closed reads as readable.
    // accept_within and the front's control check rely on that.
    return WSAPoll(&p, 1, milliseconds) > 0;
}

int readable_of_two(Socket a, Socket b, int milliseconds) {
    WSAPOLLFD p[2] = {{handle(a), POLLRDNORM, 0}, {handle(b), POLLRDNORM, 0}};
    if (WSAPoll(p, 2, milliseconds) <= 0) return 0;
    // Hang-up and error count as ready, so the caller's next read returns 0 and its loop ends. Bit
    // 1 stands for `a`, bit 2 for `b`, and 0 means the wait timed out.
    const auto ready = [](const WSAPOLLFD& q) { return (q.revents & (POLLRDNORM | POLLHUP | POLLERR)) != 0; };
    return (ready(p[0]) ? 1 : 0) | (ready(p[1]) ? 2 : 0);
}

std::size_t receive(Socket socket, char* buffer, std::size_t size) {
    const int n = recv(handle(socket), buffer, static_cast<int>(size), 0);
    // Errors and an orderly close both come back as 0.
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

// Sends without blocking, so that each wait is the poll's, bounded; the socket blocks again
// after, for the callers that read from it.
bool send_all(Socket socket, const std::string& bytes) {
    u_long non_blocking = 1;
    ioctlsocket(handle(socket), FIONBIO, &non_blocking);
    size_t sent = 0;
    while (sent < bytes.size()) {
        WSAPOLLFD p{handle(socket), POLLWRNORM, 0};
        // Each wait is bounded by send_stall_milliseconds, and a stall that long ends the send
        // with false. WSAEWOULDBLOCK goes back to the poll instead of failing.
        if (WSAPoll(&p, 1, send_stall_milliseconds) <= 0) break;
        const int n = send(handle(socket), bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
        if (n < 0 && WSAGetLastError() == WSAEWOULDBLOCK) continue;
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    non_blocking = 0;
    ioctlsocket(handle(socket), FIONBIO, &non_blocking);
    return sent == bytes.size();
}

// The Windows build has no TLS library to serve with (curl's Schannel is for clients), so
// its HTTPS test servers are plain servers behind a TLS front that runs outside the test
// process: scripts/test-windows starts one and names its port in STREVO_TEST_TLS_FRONT.
httplib::Server* new_http_server(bool) { return new httplib::Server(); }

int client_port(bool tls, int port, Socket& front) {
    // A plain server is reached directly on its own port.
    if (!tls) return port;
    const char* front_port = std::getenv("STREVO_TEST_TLS_FRONT");
    if (front_port == nullptr || std::atoi(front_port) <= 0) {
        ADD_FAILURE() << "an HTTPS test server needs the TLS front that scripts/test-windows "
                         "starts (STREVO_TEST_TLS_FRONT names its port)";
        return 0;
    }
    front = connect_to("127.0.0.1", std::atoi(front_port));
    // The exchange with the front is the server's port and a line end sent out, then a TLS port
    // and a line end read back. `front` must stay open, because the front keeps that port only
    // while the control connection lasts.
    if (front == no_socket || !send_all(front, std::to_string(port) + "\n")) {
        ADD_FAILURE() << "no TLS front on port " << front_port;
        return 0;
    }
    std::string answer;
    char c = 0;
    while (readable_within(front, 5000) && receive(front, &c, 1) == 1 && c != '\n') answer += c;
    // An answer that is not a number, or a byte that does not arrive within 5 seconds, gives 0.
    return std::atoi(answer.c_str());
}

}  // namespace strevo::test
