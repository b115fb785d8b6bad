/*
 * Gives the loopback test servers blocking POSIX sockets whose waits are bounded by poll. A server
 * listens with listen_on_loopback and takes connections with accept_within. Reads are paced by
 * readable_within or readable_of_two, and receive folds errors into the same 0 as end of stream.
 * send_all writes without blocking past its stall limit.
 */
#include "support/sockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "certificate.h"

namespace strevo::test {

// Binding port 0 (the zeroed address) lets the system pick a free port, which getsockname then
// reads back into `port`.
Socket listen_on_loopback(int& port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fd, 64);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

Socket accept_within(Socket listener, int milliseconds) {
    // Polling first keeps accept from blocking past the time given.
    if (!readable_within(listener, milliseconds)) return no_socket;
    return accept(static_cast<int>(listener), nullptr, nullptr);
}

Socket connect_to(const std::string& host, int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, host.c_str(), &address.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return no_socket;
    }
    return fd;
}

void close_socket(Socket socket) { close(static_cast<int>(socket)); }

bool readable_within(Socket socket, int milliseconds) {
    pollfd p{static_cast<int>(socket), POLLIN, 0};
    return poll(&p, 1, milliseconds) > 0;
}

int readable_of_two(Socket a, Socket b, int milliseconds) {
    pollfd p[2] = {{static_cast<int>(a), POLLIN, 0}, {static_cast<int>(b), POLLIN, 0}};
    if (poll(p, 2, milliseconds) <= 0) return 0;
    // A hang-up or error counts as readable, so the caller's receive gets 0 and ends, instead of
    // waiting out the time.
    const auto ready = [](const pollfd& q) { return (q.revents & (POLLIN | POLLHUP | POLLERR)) != 0; };
    return (ready(p[0]) ? 1 : 0) | (ready(p[1]) ? 2 : 0);
}

std::size_t receive(Socket socket, char* buffer, std::size_t size) {
    const ssize_t n = recv(static_cast<int>(socket), buffer, size, 0);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

bool send_all(Socket socket, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        pollfd p{static_cast<int>(socket), POLLOUT, 0};
        if (poll(&p, 1, send_stall_milliseconds) <= 0) return false;
        const ssize_t n = send(static_cast<int>(socket), bytes.data() + sent, bytes.size() - sent,
                               MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

httplib::Server* new_http_server(bool tls) {
    if (!tls) return new httplib::Server();
    const demo::Certificate certificate = demo::make_self_signed_certificate();
    return new httplib::SSLServer(certificate.certificate.get(), certificate.key.get());
}

// These servers do TLS themselves, so clients use the server's own port and `front` is left
// untouched.
int client_port(bool, int port, Socket&) { return port; }

}  // namespace strevo::test
