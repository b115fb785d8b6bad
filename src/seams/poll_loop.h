// The plain event loop: the sockets and timers of the network. A turn serves the sockets that
// are ready and the timers that are due, then sleeps until a socket is ready or the next timer
// is due, in the system's poll. A window's loop on the same pattern (the Win32 one) adds its
// messages and its own way to sleep.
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

  protected:
    // One turn: the sockets that are ready and the timers that are due (sockets first: a
    // timer may end a transfer for its silence, which bytes already in its socket would have
    // broken), other events, then, if none of them had anything, a sleep until `until` at
    // most. False when the other events say the loop is to end.
    bool turn(TimePoint until);
    // Serves the sockets ready within `timeout` (0: those ready now); whether any was.
    bool serve_sockets(std::chrono::milliseconds timeout);
    // How long a sleep may last until `when`: rounded up, and -1 (without end) for never.
    static std::chrono::milliseconds time_until(TimePoint when);
    bool watches_sockets() const { return !sockets_.empty(); }

  private:
    // Handles events besides sockets and timers; false when the loop is to end.
    virtual bool handle_other_events() { return true; }
    // Sleeps until a socket is ready, or another event comes, or `timeout` has passed.
    virtual void sleep(std::chrono::milliseconds timeout) { serve_sockets(timeout); }

    TimePoint next_timer() const;
    bool fire_due_timers();

    struct Watched {
        SocketInterest interest;
        LoopClient* client;
    };
    std::map<SocketHandle, Watched> sockets_;
    std::map<LoopClient*, TimePoint> timers_;
};

}  // namespace strevo
