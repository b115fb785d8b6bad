#include "stream_kit.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <queue>
#include <unordered_map>

#include "media.h"

namespace strevo::bench {
namespace {

using Clock = std::chrono::steady_clock;

// What epoll tells apart: the wake-up, the listeners (by host, from 1), the connections.
constexpr std::uint64_t wake_tag = 0;
constexpr std::uint64_t first_connection = std::uint64_t{1} << 32;
// A probe's request is a few hundred bytes; a client that sends this much without ending
// its head is not one.
constexpr size_t request_limit = 64 * 1024;

int fd(const demo::Socket& socket) {
    return static_cast<int>(socket.get());
}

struct Reply {
    int status = 200;
    std::string_view type = "text/html";
    std::string body;
};

// What a live address plays, as the demo site's streams play it: a live playlist of the
// smallest picture whose segments ("<N>.ts" beside it) are real MPEG-TS, and Flash video and
// TS streams of the largest picture, more than half a megabyte of it at once (finite here:
// a player or the media step reads no further). A probe reads only the playlist's first line,
// a HEAD answer, or an answer's headers, so its time is what it was with tiny bodies.
struct LiveMedia {
    std::string playlist = demo::live_playlist(0);
    std::string flash_video;
    std::string transport_stream;
    LiveMedia() {
        for (std::int64_t piece = 0; piece < 4; ++piece) {
            flash_video += demo::flv_piece(piece);
            transport_stream += demo::ts_segment(demo::endless_programme, piece);
        }
    }
};

const LiveMedia& live_media() {
    static const LiveMedia media;
    return media;
}

Reply reply_for(const KitStream* stream) {
    if (stream == nullptr || stream->gone)
        return {404, "text/html", "<html><body>404 Not Found</body></html>\n"};
    switch (stream->kind) {
        case StreamKind::playlist:
            return {200, "application/vnd.apple.mpegurl", live_media().playlist};
        case StreamKind::flash_video:
            return {200, "video/x-flv", live_media().flash_video};
        case StreamKind::plain:
            break;
    }
    return {200, "video/mp2t", live_media().transport_stream};
}

// "/live/12/0.ts" beside the live playlist "/live/12/index.m3u8": its segment.
std::optional<std::int64_t> segment_beside(const std::string& path) {
    if (!path.ends_with(".ts")) return std::nullopt;
    const size_t name = path.rfind('/') + 1;
    const std::string number = path.substr(name, path.size() - 3 - name);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::stoll(number);
}

const Reply busy_reply{503, "text/html", "<html><body>503 Service Unavailable</body></html>\n"};

std::string_view reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 404:
            return "Not Found";
        default:
            return "Service Unavailable";
    }
}

std::string response_text(const Reply& reply, bool head) {
    std::string text = "HTTP/1.1 " + std::to_string(reply.status) + " " +
                       std::string(reason(reply.status)) +
                       "\r\nContent-Type: " + std::string(reply.type) +
                       "\r\nContent-Length: " + std::to_string(reply.body.size()) +
                       "\r\nConnection: close\r\n\r\n";
    if (!head) text += reply.body;
    return text;
}

bool set_non_blocking(int socket) {
    const int flags = fcntl(socket, F_GETFL);
    return flags >= 0 && fcntl(socket, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool watch(int epoll, int socket, std::uint64_t tag, std::uint32_t events) {
    epoll_event event{.events = events, .data = {.u64 = tag}};
    return epoll_ctl(epoll, EPOLL_CTL_ADD, socket, &event) == 0;
}

// A connection to the listener, made here: the listener's queue of one is then full, and
// the system answers no further connection attempt at all.
demo::Socket fill_queue(const std::string& ip, int port) {
    sockaddr_in to{.sin_family = AF_INET, .sin_port = htons(static_cast<std::uint16_t>(port))};
    if (inet_pton(AF_INET, ip.c_str(), &to.sin_addr) != 1) return {};
    demo::Socket filler(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!filler.valid() || connect(fd(filler), reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)
        return {};
    return filler;
}

struct Connection {
    demo::Socket socket;
    int host = 0;
    std::string request;
    bool decided = false;      // its request was read and its answer chosen
    bool holds_place = false;  // of its relay, until it is answered
    std::string out;           // the answer, once it is due
    size_t sent = 0;
};

// The serving thread's state: the connections and the answers that are due later.
class Loop {
  public:
    Loop(const KitPlan& plan, int epoll, std::atomic<int>& relay_refusals)
        : plan_(plan),
          epoll_(epoll),
          relay_refusals_(relay_refusals),
          places_taken_(plan.hosts.size(), 0) {
        for (size_t i = 0; i < plan.streams.size(); ++i) {
            const KitStream& stream = plan.streams[i];
            stream_at_[std::to_string(stream.host) + stream.path] = &stream;
        }
    }

    // Until the wake-up is readable.
    void run(const std::vector<demo::Socket>& listeners) {
        epoll_event events[64];
        for (;;) {
            const int n = epoll_wait(epoll_, events, std::size(events), wait_ms());
            for (int i = 0; i < n; ++i) {
                const std::uint64_t tag = events[i].data.u64;
                if (tag == wake_tag) return;
                if (tag < first_connection) {
                    accept_all(static_cast<int>(tag - 1), listeners[tag - 1]);
                } else {
                    on_event(tag, events[i].events);
                }
            }
            answer_due();
        }
    }

  private:
    struct Due {
        Clock::time_point when;
        std::uint64_t connection;
        bool operator>(const Due& other) const { return when > other.when; }
    };

    int wait_ms() const {
        if (due_.empty()) return -1;
        const auto left = due_.top().when - Clock::now();
        return static_cast<int>(
            std::max<std::int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(left).count()));
    }

    void accept_all(int host, const demo::Socket& listener) {
        for (;;) {
            demo::Socket accepted(
                accept4(fd(listener), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
            if (!accepted.valid()) return;
            const std::uint64_t tag = next_tag_++;
            if (!watch(epoll_, fd(accepted), tag, EPOLLIN | EPOLLRDHUP)) continue;
            connections_.emplace(tag, Connection{.socket = std::move(accepted), .host = host});
        }
    }

    void on_event(std::uint64_t tag, std::uint32_t events) {
        const auto found = connections_.find(tag);
        if (found == connections_.end()) return;
        Connection& c = found->second;
        if ((events & EPOLLOUT) != 0 && !send_more(tag, c)) return;
        if ((events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0) read_from(tag, c);
    }

    // Reads what arrived; a silent host, or one that has its request already, drops it.
    void read_from(std::uint64_t tag, Connection& c) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = recv(fd(c.socket), buffer, sizeof buffer, 0);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
            if (n <= 0) {
                close(tag);
                return;
            }
            if (c.decided || host_kind(c) == HostKind::silent) continue;
            c.request.append(buffer, static_cast<size_t>(n));
            if (c.request.find("\r\n\r\n") != std::string::npos) {
                decide(tag, c);  // what else arrives is dropped at the next turn
                return;
            }
            if (c.request.size() > request_limit) {
                close(tag);
                return;
            }
        }
    }

    HostKind host_kind(const Connection& c) const {
        return plan_.hosts[static_cast<size_t>(c.host)].kind;
    }

    // "GET /live/1/index.m3u8 HTTP/1.1": the answer now, or when it is due.
    void decide(std::uint64_t tag, Connection& c) {
        c.decided = true;
        const size_t path_start = c.request.find(' ') + 1;
        const size_t path_end = c.request.find_first_of(" ?", path_start);
        const bool head = c.request.starts_with("HEAD ");
        const std::string path = c.request.substr(path_start, path_end - path_start);
        auto found = stream_at_.find(std::to_string(c.host) + path);
        std::optional<std::int64_t> segment;
        if (found == stream_at_.end() && (segment = segment_beside(path))) {
            found = stream_at_.find(std::to_string(c.host) + path.substr(0, path.rfind('/') + 1) + "index.m3u8");
        }
        const KitStream* stream = found == stream_at_.end() ? nullptr : found->second;
        const KitHost& host = plan_.hosts[static_cast<size_t>(c.host)];

        std::chrono::milliseconds delay{0};
        if (host.kind == HostKind::relay) {
            int& taken = places_taken_[static_cast<size_t>(c.host)];
            if (taken >= relay_places) {
                ++relay_refusals_;
                c.out = response_text(busy_reply, head);
                send_more(tag, c);
                return;
            }
            ++taken;
            c.holds_place = true;
            delay = host.service_time;
        } else if (host.kind == HostKind::slow && stream != nullptr) {
            delay = stream->delay;
        }
        c.out = response_text(segment && stream != nullptr && !stream->gone
                                  ? Reply{200, "video/mp2t", demo::ts_segment(demo::live_playlist_programme, *segment)}
                                  : reply_for(stream),
                              head);
        if (delay.count() > 0) {
            due_.push({Clock::now() + delay, tag});
        } else {
            send_more(tag, c);
        }
    }

    void answer_due() {
        const auto now = Clock::now();
        while (!due_.empty() && due_.top().when <= now) {
            const std::uint64_t tag = due_.top().connection;
            due_.pop();
            const auto found = connections_.find(tag);
            if (found != connections_.end()) send_more(tag, found->second);
        }
    }

    // Sends what is left of the answer; once all of it is out, the relay place is free and
    // the connection waits for the client to close it. False when the connection is gone.
    bool send_more(std::uint64_t tag, Connection& c) {
        while (c.sent < c.out.size()) {
            const ssize_t n =
                send(fd(c.socket), c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EAGAIN) {
                epoll_event event{.events = EPOLLIN | EPOLLRDHUP | EPOLLOUT, .data = {.u64 = tag}};
                epoll_ctl(epoll_, EPOLL_CTL_MOD, fd(c.socket), &event);
                return true;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                close(tag);
                return false;
            }
            c.sent += static_cast<size_t>(n);
        }
        free_place(c);
        shutdown(fd(c.socket), SHUT_WR);
        epoll_event event{.events = EPOLLIN | EPOLLRDHUP, .data = {.u64 = tag}};
        epoll_ctl(epoll_, EPOLL_CTL_MOD, fd(c.socket), &event);
        return true;
    }

    void free_place(Connection& c) {
        if (!c.holds_place) return;
        --places_taken_[static_cast<size_t>(c.host)];
        c.holds_place = false;
    }

    void close(std::uint64_t tag) {
        const auto found = connections_.find(tag);
        if (found == connections_.end()) return;
        free_place(found->second);
        epoll_ctl(epoll_, EPOLL_CTL_DEL, fd(found->second.socket), nullptr);
        connections_.erase(found);
    }

    const KitPlan& plan_;
    int epoll_;
    std::atomic<int>& relay_refusals_;
    std::vector<int> places_taken_;                                // by host
    std::unordered_map<std::string, const KitStream*> stream_at_;  // by host number and path
    std::unordered_map<std::uint64_t, Connection> connections_;
    std::priority_queue<Due, std::vector<Due>, std::greater<>> due_;
    std::uint64_t next_tag_ = first_connection;
};

}  // namespace

StreamKit::~StreamKit() {
    stop();
}

bool StreamKit::start(const KitPlan& plan) {
    stop();
    plan_ = &plan;
    epoll_ = demo::Socket(epoll_create1(EPOLL_CLOEXEC));
    wake_ = demo::Socket(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!epoll_.valid() || !wake_.valid() || !watch(fd(epoll_), fd(wake_), wake_tag, EPOLLIN))
        return false;
    for (const KitHost& host : plan.hosts) {
        if (!open_host(host)) {
            sockets_.clear();
            fillers_.clear();
            ports_.clear();
            return false;
        }
    }
    thread_ = std::thread([this] { serve(); });
    return true;
}

// Refused: bound, so no other program takes the port, and nobody listens. Never accepting:
// listening with room for one connection in its queue, which is taken and never accepted.
bool StreamKit::open_host(const KitHost& host) {
    demo::Socket socket(demo::sockets::bound(host.ip.c_str(), 0));
    if (!socket.valid()) return false;
    const int port = demo::port_of(socket);
    const int s = fd(socket);
    const std::uint64_t tag = sockets_.size() + 1;
    switch (host.kind) {
        case HostKind::refused:
            break;
        case HostKind::never_accepting: {
            if (listen(s, 0) != 0) return false;
            demo::Socket filler = fill_queue(host.ip, port);
            if (!filler.valid()) return false;
            fillers_.push_back(std::move(filler));
            break;
        }
        default:
            if (listen(s, SOMAXCONN) != 0 || !set_non_blocking(s) ||
                !watch(fd(epoll_), s, tag, EPOLLIN))
                return false;
    }
    sockets_.push_back(std::move(socket));
    ports_.push_back(port);
    return true;
}

void StreamKit::serve() {
    Loop(*plan_, fd(epoll_), relay_refusals_).run(sockets_);
}

void StreamKit::stop() {
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = write(fd(wake_), &one, sizeof one);
        thread_.join();
    }
    sockets_.clear();
    fillers_.clear();
    ports_.clear();
    epoll_ = {};
    wake_ = {};
}

std::string StreamKit::base(int host) const {
    return "http://" + plan_->hosts[static_cast<size_t>(host)].ip + ":" +
           std::to_string(port(host));
}

std::string StreamKit::address(int stream) const {
    const KitStream& s = plan_->streams[static_cast<size_t>(stream)];
    return base(s.host) + s.path;
}

}  // namespace strevo::bench
