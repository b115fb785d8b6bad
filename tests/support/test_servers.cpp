#include "support/test_servers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "certificate.h"

namespace strevo::test {
namespace {

// Reads one request: the header block and as many body bytes as Content-Length says.
std::string read_request(int fd) {
    std::string data;
    char buffer[4096];
    size_t header_end = std::string::npos;
    size_t wanted = 0;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0) break;
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        data.append(buffer, static_cast<size_t>(n));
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

// A socket listening on 127.0.0.1 on a port the system chooses.
int listen_on_loopback(int& port) {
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

// The next connection, or -1 after a short while without one (so a server can stop).
int accept_one(int listen_fd) {
    pollfd p{listen_fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) return -1;
    return accept(listen_fd, nullptr, nullptr);
}

int connect_to(const std::string& host, int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, host.c_str(), &address.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Copies bytes both ways until either side closes.
void relay(int a, int b) {
    char buffer[16384];
    for (;;) {
        pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
        if (poll(p, 2, 5000) <= 0) return;
        for (int i = 0; i < 2; ++i) {
            if ((p[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
            const ssize_t n = recv(p[i].fd, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            send(p[1 - i].fd, buffer, static_cast<size_t>(n), MSG_NOSIGNAL);
        }
    }
}

}  // namespace

RawServer::RawServer(Responder responder) : responder_(std::move(responder)) {
    listen_fd_ = listen_on_loopback(port_);
    thread_ = std::thread([this] { serve(); });
}

RawServer::~RawServer() {
    stopping_ = true;
    thread_.join();
    for (auto& connection : connections_) connection.join();
    release_held();
    close(listen_fd_);
}

void RawServer::release_held() {
    std::lock_guard lock(mutex_);
    for (const int fd : held_) close(fd);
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
    while (!stopping_) {
        const int fd = accept_one(listen_fd_);
        if (fd >= 0) connections_.emplace_back([this, fd] { answer(fd); });
    }
}

void RawServer::answer(int fd) {
    const std::string request = read_request(fd);
    std::optional<std::string> answer;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }
    answer = responder_(request);
    if (!answer) {
        std::lock_guard lock(mutex_);
        held_.push_back(fd);
        return;
    }
    send(fd, answer->data(), answer->size(), MSG_NOSIGNAL);
    close(fd);
}

TunnelProxy::TunnelProxy() {
    listen_fd_ = listen_on_loopback(port_);
    thread_ = std::thread([this] { serve(); });
}

TunnelProxy::~TunnelProxy() {
    stopping_ = true;
    thread_.join();
    for (auto& connection : connections_) connection.join();
    close(listen_fd_);
}

std::vector<std::string> TunnelProxy::heads() const {
    std::lock_guard lock(mutex_);
    return heads_;
}

void TunnelProxy::serve() {
    while (!stopping_) {
        const int fd = accept_one(listen_fd_);
        if (fd >= 0) connections_.emplace_back([this, fd] { handle(fd); });
    }
}

void TunnelProxy::handle(int fd) {
    const std::string head = read_request(fd);
    {
        std::lock_guard lock(mutex_);
        heads_.push_back(head);
    }
    if (!head.starts_with("CONNECT ")) {
        const std::string answer = http_response(200, "via proxy");
        send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
        close(fd);
        return;
    }
    const size_t target_begin = 8;
    const size_t colon = head.find(':', target_begin);
    const size_t blank = head.find(' ', target_begin);
    const int target = connect_to(head.substr(target_begin, colon - target_begin),
                                  std::atoi(head.c_str() + colon + 1));
    if (target < 0 || colon > blank) {
        const std::string refused = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n";
        send(fd, refused.data(), refused.size(), MSG_NOSIGNAL);
    } else {
        const std::string established = "HTTP/1.1 200 Connection established\r\n\r\n";
        send(fd, established.data(), established.size(), MSG_NOSIGNAL);
        relay(fd, target);
        close(target);
    }
    close(fd);
}

std::string http_response(int status, const std::string& body, const std::string& extra_headers) {
    return "HTTP/1.1 " + std::to_string(status) + " Status\r\n" + extra_headers +
           "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

HttpFixture::HttpFixture(bool tls) : tls_(tls) {
    if (tls) {
        const demo::Certificate certificate = demo::make_self_signed_certificate();
        server_ = std::make_unique<httplib::SSLServer>(certificate.certificate.get(),
                                                       certificate.key.get());
    } else {
        server_ = std::make_unique<httplib::Server>();
    }
}

HttpFixture::~HttpFixture() {
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

void HttpFixture::start() {
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
}

std::string HttpFixture::base() const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

}  // namespace strevo::test
