// A TLS front for test servers that cannot do TLS themselves (the Windows test servers, which
// run under Wine with no TLS library to serve with). It prints its control port and then, for
// every control connection that sends "PORT\n", listens on a new loopback port, answers that
// port and a line end, and passes each TLS connection made there, decrypted, to 127.0.0.1:PORT
// until the control connection closes. The certificate is self-signed; TLS 1.2 suffices.
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "certificate.h"
#include "support/sockets.h"

namespace {

using strevo::test::Socket;
using namespace strevo::test;

struct SslFree {
    void operator()(SSL* ssl) const { SSL_free(ssl); }
};

// Passes bytes both ways between a TLS connection and a plain one until either side ends.
void relay(SSL* tls, Socket tls_socket, Socket plain) {
    char buffer[16384];
    for (;;) {
        // Bytes OpenSSL has already decrypted wait in its buffer, not in the socket.
        const int ready = SSL_pending(tls) > 0 ? 1 : readable_of_two(tls_socket, plain, 10000);
        if (ready == 0) return;
        if (ready & 1) {
            const int n = SSL_read(tls, buffer, sizeof buffer);
            if (n <= 0 || !send_all(plain, std::string(buffer, static_cast<size_t>(n)))) return;
        }
        if (ready & 2) {
            const size_t n = receive(plain, buffer, sizeof buffer);
            if (n == 0 || SSL_write(tls, buffer, static_cast<int>(n)) <= 0) return;
        }
    }
}

void pass_on(SSL_CTX* context, Socket client, int target_port) {
    std::unique_ptr<SSL, SslFree> tls(SSL_new(context));
    SSL_set_fd(tls.get(), static_cast<int>(client));
    if (SSL_accept(tls.get()) == 1) {
        const Socket target = connect_to("127.0.0.1", target_port);
        if (target != no_socket) {
            relay(tls.get(), client, target);
            close_socket(target);
        }
        SSL_shutdown(tls.get());
    }
    close_socket(client);
}

// One front: a TLS port for the server at `target_port`, open while `control` is.
void serve_front(SSL_CTX* context, Socket control) {
    std::string line;
    char c = 0;
    while (readable_within(control, 5000) && receive(control, &c, 1) == 1 && c != '\n') line += c;
    const int target_port = std::atoi(line.c_str());
    if (target_port <= 0) {
        close_socket(control);
        return;
    }
    int port = 0;
    const Socket listener = listen_on_loopback(port);
    send_all(control, std::to_string(port) + "\n");
    std::vector<std::thread> connections;
    for (;;) {
        if (readable_within(control, 0)) break;  // the test server is gone
        const Socket client = accept_within(listener, 50);
        if (client != no_socket) connections.emplace_back(pass_on, context, client, target_port);
    }
    close_socket(listener);
    for (auto& connection : connections) connection.join();
    close_socket(control);
}

}  // namespace

int main() {
    std::signal(SIGPIPE, SIG_IGN);  // a client that leaves early ends its relay, not the front
    const strevo::demo::Certificate certificate = strevo::demo::make_self_signed_certificate();
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (context == nullptr || !certificate.key ||
        SSL_CTX_use_certificate(context, certificate.certificate.get()) != 1 ||
        SSL_CTX_use_PrivateKey(context, certificate.key.get()) != 1) {
        ERR_print_errors_fp(stderr);
        return 1;
    }
    int port = 0;
    const Socket listener = listen_on_loopback(port);
    std::printf("%d\n", port);
    std::fflush(stdout);
    for (;;) {
        const Socket control = accept_within(listener, 1000);
        if (control != no_socket) std::thread(serve_front, context, control).detach();
    }
}
