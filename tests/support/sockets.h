// The few socket calls the loopback test servers make, over POSIX sockets or Winsock (the
// build picks one implementation). Sockets block; waits are bounded by the time given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace httplib {
class Server;
}

namespace strevo::test {

using Socket = std::intptr_t;
constexpr Socket no_socket = -1;

// A socket listening on 127.0.0.1 on a port the system chooses.
Socket listen_on_loopback(int& port);
// The next connection, or no_socket after `milliseconds` without one.
Socket accept_within(Socket listener, int milliseconds);
Socket connect_to(const std::string& host, int port);
void close_socket(Socket socket);

// Whether `socket` has bytes (or an end) to read within `milliseconds`.
bool readable_within(Socket socket, int milliseconds);
// Which of the two is readable (bit 1: a, bit 2: b), 0 after `milliseconds` without either.
int readable_of_two(Socket a, Socket b, int milliseconds);
// Bytes read, 0 at the end of the stream or on an error.
std::size_t receive(Socket socket, char* buffer, std::size_t size);
// False once the peer is gone, or has taken nothing for ten seconds: a client that neither
// reads nor closes never holds a test server's thread, nor the test that waits for it.
bool send_all(Socket socket, const std::string& bytes);
constexpr int send_stall_milliseconds = 10'000;

// An HTTP server for HttpFixture: over TLS with a self-signed certificate when `tls` asks
// for it and this system's test servers can do TLS themselves, plain otherwise.
httplib::Server* new_http_server(bool tls);
// The port a client uses to reach, with or without TLS, the server listening on `port`.
// Where the server cannot do TLS itself, a TLS front outside the test process takes the
// connections and passes them on; `front` holds that arrangement until it is closed.
int client_port(bool tls, int port, Socket& front);

}  // namespace strevo::test
