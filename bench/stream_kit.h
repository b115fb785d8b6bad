// Serves a kit plan on loopback (Linux only): every host on a loopback address of its own
// (all of 127/8 reaches this machine), on a port the system chooses, and every host behaving
// as the plan says. One thread serves all of them with epoll and a queue of timers, so a
// kit of a hundred hosts and many waiting connections costs one thread, not a pool a host.
//
// What is served is tiny but what a probe wants: a playlist that starts with #EXTM3U, Flash
// video that answers HEAD with 200, a plain stream that answers; 404 for a stream that is
// gone, 503 from a relay whose places are all taken.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "kit_plan.h"
#include "loopback_ports.h"

namespace strevo::bench {

class StreamKit {
  public:
    StreamKit() = default;
    ~StreamKit();
    StreamKit(const StreamKit&) = delete;
    StreamKit& operator=(const StreamKit&) = delete;

    // Opens every host of the plan, which must outlive the kit; false when one cannot be
    // opened (nothing is served then).
    bool start(const KitPlan& plan);
    void stop();

    int port(int host) const { return ports_[static_cast<size_t>(host)]; }
    // "http://127.1.0.5:40123", and that with the stream's path.
    std::string base(int host) const;
    std::string address(int stream) const;
    // Requests the relays turned away because their places were taken.
    int relay_refusals() const { return relay_refusals_.load(); }

  private:
    bool open_host(const KitHost& host);
    void serve();

    const KitPlan* plan_ = nullptr;
    std::vector<demo::Socket> sockets_;  // by host: listening, only bound, or kept full
    std::vector<int> ports_;
    std::vector<demo::Socket> fillers_;  // what keeps the accept queues full
    demo::Socket epoll_;
    demo::Socket wake_;
    std::atomic<int> relay_refusals_{0};
    std::thread thread_;
};

}  // namespace strevo::bench
