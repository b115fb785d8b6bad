// How the single-threaded program waits: every wait goes through the one event loop, which
// handles the window's events, the network's sockets and timers as they come, and nothing
// else. Nothing polls: a wait sleeps until a socket is ready, a timer is due or the window
// has an event, and returns as soon as what it waits for has happened.
//
// The window installs its own loop (Qt's, or the Win32 message loop); without one, a plain
// loop over the sockets (poll) serves: what the command line and the tests get. A click
// during a wait runs a whole further search inside that wait, which ends before the
// interrupted wait goes on: its waits are the loop entered once more.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace strevo {

using TimePoint = std::chrono::steady_clock::time_point;

class Clock;  // seams/clock.h

// A network socket as the system numbers it: a file descriptor, or a Windows SOCKET.
using SocketHandle = std::intptr_t;

enum class SocketInterest { read, write, read_write };

struct SocketReadiness {
    bool readable = false;
    bool writable = false;
    bool failed = false;  // an error or a hang-up: its owner finds out which
};

// Something that waits on sockets and on a timer of its own: a transfer engine.
class LoopClient {
  public:
    virtual ~LoopClient() = default;
    virtual void socket_ready(SocketHandle socket, SocketReadiness readiness) = 0;
    virtual void timer_due() = 0;
};

class EventLoop {
  public:
    virtual ~EventLoop() = default;

    // Tells the client whenever the socket is ready for what it is wanted for, until unwatched;
    // a second call changes what it is wanted for.
    virtual void watch(SocketHandle socket, SocketInterest interest, LoopClient& client) = 0;
    virtual void unwatch(SocketHandle socket) = 0;
    // Calls the client's timer_due once, at `when` or as soon after as the loop turns; replaces
    // the client's earlier timer. TimePoint::max() sets none.
    virtual void set_timer(LoopClient& client, TimePoint when) = 0;
    // Forgets the client's sockets and timer: it is going away.
    virtual void forget(LoopClient& client) = 0;

    // Handles events, sockets and timers as they come until `done` holds or `deadline` has
    // passed; `done` is asked after each of them.
    virtual void wait_until(const std::function<bool()>& done, TimePoint deadline) = 0;
    // Handles what is ready now, without waiting.
    virtual void process_pending() = 0;
    // The clock its timers are on: the steady clock, unless a test's loop keeps its own.
    virtual const Clock& clock() const;
};

// How long a loop sleeps until `when`: rounded up to whole milliseconds, so that a timer
// never fires a moment early, none when it has passed, and at most an hour, a wait every
// system takes in one call (a later time is waited for in several).
std::chrono::milliseconds sleep_until(TimePoint when);

// One look at the sockets, each for what it is wanted for, waiting at most `timeout` (0: those
// ready now; no sockets: a plain sleep). The ready ones come back together, after the look:
// whoever hears of one may stop watching it or another, so the caller checks that a socket
// is still watched before it tells of it.
using WantedSocket = std::pair<SocketHandle, SocketInterest>;
using ReadySocket = std::pair<SocketHandle, SocketReadiness>;
std::vector<ReadySocket> ready_sockets(const std::vector<WantedSocket>& wanted, std::chrono::milliseconds timeout);

// The installed loop, or the plain one.
EventLoop& event_loop();
// The window's loop from now on; nullptr goes back to the plain loop. The caller keeps
// ownership, and installs none while a transfer engine exists.
void install_event_loop(EventLoop* loop);

// Installs a loop for as long as it lives.
class InstalledEventLoop {
  public:
    explicit InstalledEventLoop(EventLoop& loop) { install_event_loop(&loop); }
    ~InstalledEventLoop() { install_event_loop(nullptr); }
    InstalledEventLoop(const InstalledEventLoop&) = delete;
    InstalledEventLoop& operator=(const InstalledEventLoop&) = delete;
};

// Waits on the loop until `done` holds or `deadline` passes.
void wait_until(const std::function<bool()>& done, TimePoint deadline = TimePoint::max());
// Waits for `duration` while the window keeps reacting; zero or less ends at once.
void delay_pumping(std::chrono::milliseconds duration);
// Lets the window handle what is pending now (a repaint, a click), without waiting.
void process_pending_events();

}  // namespace strevo
