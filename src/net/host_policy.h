// How many transfers go to one host and port at once: a plain decision, with no sockets,
// that the transfer engine asks at each step of a transfer's life.
//
// It adapts to what the host shows, the way TCP finds the room a path has: it starts low,
// grows with every connection the host accepts, and halves at a sign of overload while
// others were under way to the same host. The signs: a busy answer (503, 429); and, from a
// host that has accepted connections before, a refused or reset connection, an empty reply,
// or a connection that was not accepted in time (a full accept queue drops the connection
// silently). From a host that never accepted one, those say the address is dead, not that
// the host is full: the host is then given more, as its transfers cost it nothing.
//
// A transfer that ended with a sign while it shared its host is "crowded": its owner takes
// it again alone on the host, which waits until the host is free, goes before the others
// waiting there, and keeps it to itself until it ends.
#pragma once

#include <map>
#include <string>

namespace strevo {

struct TransferLimits {
    // Transfers under way at the same time, in all. A transfer that has waited a quarter of
    // a second for its answer to begin, or a second without a byte once it has (an address
    // that never answers, a stream that stalls), gives its place to the next: waiting
    // costs a socket and nothing else. Open at the same time, waiting ones included, at most
    // `open_at_most`.
    int at_once = 32;
    int per_host_start = 2;  // to one host and port, before the host has shown what it takes
    int open_at_most = 128;
};

// What an ended transfer shows of its host.
enum class HostSign {
    none,
    busy_answer,        // 503 or 429
    connection_failed,  // refused, reset, closed without an answer, or not accepted in time
};

class HostPolicy {
  public:
    explicit HostPolicy(TransferLimits limits);

    // Whether a transfer may start on the host now, as far as the host goes (the engine keeps
    // the limit in all): one to run alone needs the host free; any other needs room, and
    // no transfer waiting there to run alone.
    bool may_start(const std::string& host, bool alone) const;

    // The steps of a transfer on its host.
    void queued(const std::string& host, bool alone);
    void dequeued(const std::string& host, bool alone);  // cancelled before it started
    void started(const std::string& host, bool alone);
    void connected(const std::string& host);  // the host accepted its connection
    // Its connection has gone unanswered for a while. From a host that has accepted none, that
    // says the address is dead, which costs the host nothing: the host is given one more at
    // once, rather than only once the attempt has failed.
    void connect_unanswered(const std::string& host);
    // It ended with what it showed; `shared`: others ran on the host meanwhile. True when the
    // answer said more about the crowd than about the address: it is to be taken again alone.
    bool ended(const std::string& host, bool alone, HostSign sign, bool shared);
    void left(const std::string& host, bool alone);  // cancelled while it ran: shows nothing

    int limit(const std::string& host) const;
    int running(const std::string& host) const;

  private:
    struct Host {
        int limit = 1;
        bool accepted_any = false;  // it has accepted a connection: it is alive
        int running = 0;
        int alone_waiting = 0;
        bool alone_running = false;
    };
    Host& host(const std::string& key);
    const Host* find(const std::string& key) const;
    void grow(Host& host) const;

    TransferLimits limits_;
    std::map<std::string, Host> hosts_;
};

}  // namespace strevo
