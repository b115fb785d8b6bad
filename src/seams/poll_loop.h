// The plain event loop: the sockets and timers of the network, and no window. It sleeps in
// the system's poll until a socket is ready or the next timer is due.
#pragma once

#include <map>

#include "seams/event_loop.h"

namespace strevo {

class PollLoop : public EventLoop {
  public:
    void watch(SocketHandle socket, SocketInterest interest, LoopClient& client) override;
    void unwatch(SocketHandle socket) override;
    void set_timer(LoopClient& client, TimePoint when) override;
    void forget(LoopClient& client) override;
    void wait_until(const std::function<bool()>& done, TimePoint deadline) override;
    void process_pending() override;

    // How long a poll may sleep until `when`: rounded up, and -1 (without end) for never.
    static std::chrono::milliseconds time_until(TimePoint when, TimePoint now);

  private:
    struct Watched {
        SocketInterest interest;
        LoopClient* client;
    };
    TimePoint next_timer() const;
    void fire_due_timers();
    void poll_once(std::chrono::milliseconds timeout);

    std::map<SocketHandle, Watched> sockets_;
    std::map<LoopClient*, TimePoint> timers_;
};

}  // namespace strevo
