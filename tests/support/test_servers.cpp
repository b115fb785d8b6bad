#include "support/test_servers.h"

#include <chrono>
#include <cstdlib>
#include <functional>

#include "growing_pool.h"
#include "long_backlog.h"
#include "serve_on_thread.h"

namespace strevo::test {
namespace {

// Reads one request: the header block and as many body bytes as Content-Length says.
std::string read_request(Socket connection) {
    std::string data;
    char buffer[4096];
    size_t header_end = std::string::npos;
    size_t wanted = 0;
    for (;;) {
        if (!readable_within(connection, 1000)) break;
        const size_t n = receive(connection, buffer, sizeof buffer);
        if (n == 0) break;
        data.append(buffer, n);
        // A TLS client's hello never ends in a blank line: what does not start as an HTTP
        // request is taken as it came, not waited on for a second.
        if (data.front() < 'A' || data.front() > 'Z') break;
        if (header_end == std::string::npos) {
            header_end = data.find("\r\n\r\n");
            if (header_end == std::string::npos) continue;
            const std::string head = data.substr(0, header_end);
            for (const char* name : {"Content-Length: ", "content-length: "}) {
                const size_t at = head.find(name);
                if (at != std::string::npos) wanted = std::strtoul(head.c_str() + at + 16, nullptr, 10);
            }
        }
        if (data.size() >= header_end + 4 + wanted) break;
    }
    return data;
}

// Copies bytes both ways until either side closes.
void relay(Socket a, Socket b) {
    char buffer[16384];
    const Socket ends[2] = {a, b};
    for (;;) {
        const int ready = readable_of_two(a, b, 5000);
        if (ready == 0) return;
        for (int i = 0; i < 2; ++i) {
            if ((ready & (1 << i)) == 0) continue;
            const size_t n = receive(ends[i], buffer, sizeof buffer);
            if (n == 0) return;
            send_all(ends[1 - i], std::string(buffer, n));
        }
    }
}

// Hands every connection to `handle` on a thread of its own until `stopping`; the accept
// waits briefly, so that the server notices when it is to stop, and a connection that comes
// once it is (the one that wakes it) is closed unanswered.
void serve_each_connection(Socket listener, const std::atomic<bool>& stopping, std::vector<std::thread>& threads,
                           const std::function<void(Socket)>& handle) {
    while (!stopping) {
        const Socket connection = accept_within(listener, 50);
        if (connection == no_socket) continue;
        if (stopping) {
            close_socket(connection);
            return;
        }
        threads.emplace_back(handle, connection);
    }
}

// Ends the accept loop's wait at once, instead of at its next look: a test that stops twenty
// servers would otherwise wait half a second for them.
void wake(int port) {
    const Socket waker = connect_to("127.0.0.1", port);
    if (waker != no_socket) close_socket(waker);
}

}  // namespace

RawServer::RawServer(Responder responder) : responder_(std::move(responder)) {
    listener_ = listen_on_loopback(port_);
    thread_ = std::thread([this] { serve(); });
}

RawServer::~RawServer() {
    stopping_ = true;
    wake(port_);
    thread_.join();
    for (auto& connection : connections_) connection.join();
    release_held();
    close_socket(listener_);
}

void RawServer::release_held() {
    std::lock_guard lock(mutex_);
    for (const Socket connection : held_) close_socket(connection);
    held_.clear();
}

std::string RawServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> RawServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void RawServer::serve() {
    serve_each_connection(listener_, stopping_, connections_, [this](Socket connection) { answer(connection); });
}

void RawServer::answer(Socket connection) {
    const std::string request = read_request(connection);
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }
    const std::optional<std::string> answer = responder_(request);
    if (!answer) {
        std::lock_guard lock(mutex_);
        held_.push_back(connection);
        return;
    }
    send_all(connection, *answer);
    close_socket(connection);
}

std::optional<std::string> LateAnswer::operator()() {
    std::unique_lock lock(mutex_);
    if (released_changed_.wait_for(lock, std::chrono::seconds(10), [&] { return released_; })) return std::nullopt;
    return http_response(200, "late");
}

void LateAnswer::release() {
    {
        std::lock_guard lock(mutex_);
        released_ = true;
    }
    released_changed_.notify_all();
}

TunnelProxy::TunnelProxy() {
    listener_ = listen_on_loopback(port_);
    thread_ = std::thread([this] { serve(); });
}

TunnelProxy::~TunnelProxy() {
    stopping_ = true;
    wake(port_);
    thread_.join();
    for (auto& connection : connections_) connection.join();
    close_socket(listener_);
}

std::vector<std::string> TunnelProxy::heads() const {
    std::lock_guard lock(mutex_);
    return heads_;
}

void TunnelProxy::serve() {
    serve_each_connection(listener_, stopping_, connections_, [this](Socket connection) { handle(connection); });
}

void TunnelProxy::handle(Socket connection) {
    const std::string head = read_request(connection);
    {
        std::lock_guard lock(mutex_);
        heads_.push_back(head);
    }
    if (!head.starts_with("CONNECT ")) {
        send_all(connection, http_response(200, "via proxy"));
        close_socket(connection);
        return;
    }
    const size_t target_begin = 8;
    const size_t colon = head.find(':', target_begin);
    const size_t blank = head.find(' ', target_begin);
    const Socket target = connect_to(head.substr(target_begin, colon - target_begin),
                                  std::atoi(head.c_str() + colon + 1));
    if (target == no_socket || colon > blank) {
        send_all(connection, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
    } else {
        send_all(connection, "HTTP/1.1 200 Connection established\r\n\r\n");
        relay(connection, target);
        close_socket(target);
    }
    close_socket(connection);
}

std::string http_response(int status, const std::string& body, const std::string& extra_headers) {
    return "HTTP/1.1 " + std::to_string(status) + " Status\r\n" + extra_headers +
           "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// Answers go out as written, not held back for the client's delayed acknowledgement; the
// workers, as many as httplib gives a server, start as they are needed.
HttpFixture::HttpFixture(bool tls) : tls_(tls), server_(new_http_server(tls)) {
    server_->set_tcp_nodelay(true);
    server_->new_task_queue = [] { return new demo::GrowingPool(CPPHTTPLIB_THREAD_POOL_COUNT); };
}

HttpFixture::~HttpFixture() {
    if (front_ != no_socket) close_socket(front_);
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

void HttpFixture::start() {
    const int port = demo::bind_with_long_backlog(*server_, "127.0.0.1", 0);
    thread_ = demo::serve_on_thread(*server_);
    port_ = client_port(tls_, port, front_);
}

std::string HttpFixture::base() const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

}  // namespace strevo::test
