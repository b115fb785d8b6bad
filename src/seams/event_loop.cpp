/*
 * Gives the program its single event loop: a plain poll-based loop that serves unless a window
 * installs its own, plus the free functions that every wait goes through. PollLoop keeps two maps,
 * one from each socket to its interest and client, the other from each client to its single timer.
 * Each turn serves ready sockets without waiting, fires due timers, hands other events on, and
 * sleeps only when nothing happened. The free wait functions always go through event_loop(), so an
 * installed loop takes over every later wait.
 */
#include "seams/event_loop.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/socket_poll.h"
#include "seams/clock.h"
#include "seams/poll_loop.h"

namespace strevo {
namespace {

// Not owned here; null means the static plain loop in event_loop() serves.
EventLoop* installed_loop = nullptr;

class SteadyClockSource : public Clock {
  public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
};

}  // namespace

const Clock& steady_clock_source() {
    // A function-local static is built on the first call and lives to the program's end, so the
    // returned reference stays valid.
    static const SteadyClockSource clock;
    return clock;
}

const Clock& EventLoop::clock() const { return steady_clock_source(); }

void PollLoop::watch(SocketHandle socket, SocketInterest interest, LoopClient& client) {
    sockets_[socket] = {interest, &client};
}

void PollLoop::unwatch(SocketHandle socket) { sockets_.erase(socket); }

// The map is keyed by client, so a new time replaces the client's earlier timer, and
// TimePoint::max() removes it.
void PollLoop::set_timer(LoopClient& client, TimePoint when) {
    if (when == TimePoint::max()) {
        timers_.erase(&client);
    } else {
        timers_[&client] = when;
    }
}

void PollLoop::forget(LoopClient& client) {
    // Sockets are gathered first and unwatched afterwards, because erasing from sockets_ while
    // iterating it would invalidate the loop's iterator.
    std::vector<SocketHandle> owned;
    for (const auto& [socket, watched] : sockets_) {
        if (watched.client == &client) owned.push_back(socket);
    }
    for (const SocketHandle socket : owned) unwatch(socket);
    timers_.erase(&client);
}

TimePoint PollLoop::next_timer() const {
    // With no timer set this stays max, and time_until then waits without a timer limit.
    TimePoint next = TimePoint::max();
    for (const auto& [client, when] : timers_) next = std::min(next, when);
    return next;
}

// A timer may set another, or end its client, while the due ones are called: each is taken
// off before it is called, and the rest looked up again.
bool PollLoop::fire_due_timers() {
    bool fired = false;
    for (;;) {
        const TimePoint now = std::chrono::steady_clock::now();
        const auto due = std::find_if(timers_.begin(), timers_.end(), [&](const auto& t) { return t.second <= now; });
        if (due == timers_.end()) return fired;
        LoopClient* client = due->first;
        timers_.erase(due);
        client->timer_due();
        fired = true;
    }
}

std::vector<ReadySocket> ready_sockets(const std::vector<WantedSocket>& wanted, std::chrono::milliseconds timeout) {
    std::vector<PolledSocket> polled;
    polled.reserve(wanted.size());
    // A read interest asks only for reading, a write interest only for writing, and read_write for
    // both.
    for (const auto& [socket, interest] : wanted) {
        polled.push_back({.socket = socket,
                          .want_read = interest != SocketInterest::write,
                          .want_write = interest != SocketInterest::read});
    }
    std::vector<ReadySocket> ready;
    if (poll_sockets(polled, timeout) <= 0) return ready;
    for (const PolledSocket& p : polled) {
        if (p.readable || p.writable || p.failed) ready.emplace_back(p.socket, SocketReadiness{p.readable, p.writable, p.failed});
    }
    return ready;
}

std::chrono::milliseconds sleep_until(TimePoint when) {
    // Example: 2.3 ms left becomes 3 ms, a passed time gives 0, and two hours left gives one hour,
    // so the caller turns again.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - std::chrono::steady_clock::now());
    return std::clamp(left, std::chrono::milliseconds(0), std::chrono::milliseconds(std::chrono::hours(1)));
}

std::chrono::milliseconds PollLoop::time_until(TimePoint when) {
    // TimePoint::max() is kept away from sleep_until, which would clamp it to an hour; -1 is
    // passed on instead.
    if (when == TimePoint::max()) return std::chrono::milliseconds(-1);
    return sleep_until(when);
}

bool PollLoop::serve_sockets(std::chrono::milliseconds timeout) {
    std::vector<WantedSocket> wanted;
    wanted.reserve(sockets_.size());
    for (const auto& [socket, watched] : sockets_) wanted.emplace_back(socket, watched.interest);
    const std::vector<ReadySocket> ready = ready_sockets(wanted, timeout);
    // A client may stop watching a socket, or another, while it is told of one.
    for (const auto& [socket, readiness] : ready) {
        const auto found = sockets_.find(socket);
        if (found != sockets_.end()) found->second.client->socket_ready(socket, readiness);
    }
    return !ready.empty();
}

bool PollLoop::turn(TimePoint until) {
    // Sockets come first with zero timeout, so ready work runs before any sleep; busy makes the
    // loop skip sleeping after any activity, since handlers may have queued more.
    bool busy = serve_sockets(std::chrono::milliseconds(0));
    busy = fire_due_timers() || busy;
    // A false answer ends the turn, and wait_until then returns whether or not done holds.
    if (!handle_other_events()) return false;
    if (!busy) sleep(time_until(std::min(until, next_timer())));
    return true;
}

void PollLoop::wait_until(const std::function<bool()>& done, TimePoint deadline) {
    // done is asked before each turn, so a wait that is already satisfied never turns at all.
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        if (!turn(deadline)) return;
    }
}

void PollLoop::process_pending() {
    serve_sockets(std::chrono::milliseconds(0));
    fire_due_timers();
    handle_other_events();
}

EventLoop& event_loop() {
    static PollLoop plain;
    // Built on first use; an installed loop is returned instead for as long as it stays installed.
    return installed_loop != nullptr ? *installed_loop : plain;
}

void install_event_loop(EventLoop* loop) { installed_loop = loop; }

void wait_until(const std::function<bool()>& done, TimePoint deadline) { event_loop().wait_until(done, deadline); }

void delay_pumping(std::chrono::milliseconds duration) {
    if (duration <= std::chrono::milliseconds::zero()) return;
    const TimePoint deadline = std::chrono::steady_clock::now() + duration;
    // done never holds, so the wait always lasts until the deadline, while sockets, timers and
    // window events keep being served.
    event_loop().wait_until([] { return false; }, deadline);
}

void process_pending_events() { event_loop().process_pending(); }

}  // namespace strevo
