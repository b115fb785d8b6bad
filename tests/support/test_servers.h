// Loopback servers for tests, on ports the system chooses.
#pragma once

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/sockets.h"

namespace strevo::test {

// A plain TCP server that records every request byte for byte (request line, header lines
// in their order, body) and answers with what the responder gives, each connection on a
// thread of its own. A responder that gives nothing leaves the connection open without an
// answer until release_held() or until the server stops.
class RawServer {
public:
    using Responder = std::function<std::optional<std::string>(const std::string& request)>;
    explicit RawServer(Responder responder);
    ~RawServer();
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path = "/") const;
    std::vector<std::string> requests() const;
    // Closes the connections held without an answer.
    void release_held();

private:
    void serve();
    void answer(Socket connection);

    Responder responder_;
    Socket listener_ = no_socket;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::vector<Socket> held_;
    std::vector<std::thread> connections_;
    std::thread thread_;
};

// An HTTP proxy on loopback that records what it is sent: a plain request (absolute form) is
// answered with "via proxy"; a CONNECT is answered 200 and then tunnelled to its target, so
// what goes through the tunnel reaches the target unseen by the proxy.
class TunnelProxy {
public:
    TunnelProxy();
    ~TunnelProxy();
    TunnelProxy(const TunnelProxy&) = delete;
    TunnelProxy& operator=(const TunnelProxy&) = delete;

    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    // The request heads the proxy read itself (a tunnel's content is not among them).
    std::vector<std::string> heads() const;

private:
    void serve();
    void handle(Socket connection);

    Socket listener_ = no_socket;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> heads_;
    std::vector<std::thread> connections_;
    std::thread thread_;
};

// A RawServer answer that comes only once the test has had its own answer, or else after ten
// seconds: far later than any time-out a test sets, far sooner than the program's own (a
// quarter of a minute and more). A request that returns nothing has given up by the time-out
// the test set; one that went on waiting by another gets "late" and fails the test, with no
// clock read by the test. Release it before the server stops.
class LateAnswer {
public:
    std::optional<std::string> operator()();
    void release();

private:
    std::mutex mutex_;
    std::condition_variable released_changed_;
    bool released_ = false;
};

// A canned HTTP/1.1 answer with a Content-Length.
std::string http_response(int status, const std::string& body,
                          const std::string& extra_headers = "");

// A cpp-httplib server (plain or TLS with a self-signed certificate) on a thread.
class HttpFixture {
public:
    explicit HttpFixture(bool tls = false);
    ~HttpFixture();
    HttpFixture(const HttpFixture&) = delete;
    HttpFixture& operator=(const HttpFixture&) = delete;

    httplib::Server& server() { return *server_; }
    // Binds 127.0.0.1 on a free port and starts listening; call after adding the routes.
    void start();
    int port() const { return port_; }
    std::string base() const;  // scheme, host and port, without a trailing slash

private:
    bool tls_;
    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;
    Socket front_ = no_socket;
    std::thread thread_;
};

}  // namespace strevo::test
