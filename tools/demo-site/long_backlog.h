// Binding an httplib server so that a burst of connections is accepted, not dropped.
#pragma once

#include <httplib.h>

#include <string>

namespace strevo::demo {

// Binds `server` to `host` and `port` (0: any free port) and returns the port, or -1.
// httplib listens with a backlog of five: past it, a burst of connections (a run opens dozens
// of probes at once) has its handshakes dropped, and each client tries again a second later.
// So the listening socket is given the longest backlog the system allows: Linux takes a
// second listen() as the new backlog; Windows keeps the first, and its header-only build is
// compiled with the longer one instead.
inline int bind_with_long_backlog(httplib::Server& server, const std::string& host, int port) {
    socket_t listener = INVALID_SOCKET;
    server.set_socket_options([&listener](socket_t socket) {
        httplib::default_socket_options(socket);
        listener = socket;
    });
    const int bound = port == 0 ? server.bind_to_any_port(host) : server.bind_to_port(host, port) ? port : -1;
    server.set_socket_options(httplib::default_socket_options);
    if (bound > 0) ::listen(listener, SOMAXCONN);
    return bound;
}

}  // namespace strevo::demo
