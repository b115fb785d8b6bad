// How the single-threaded core waits: every wait of the program goes through wait_until,
// which keeps the window alive (its event pump) and the network going (background work)
// until the awaited thing happens.
//
// The window installs a pump; without one, processing events does nothing and a wait is a
// plain sleep or a wait for network activity, which is what tests and tools get. Every
// network engine adds itself as background work for as long as it exists, so a run's
// transfers go on while a nested run (a click during a wait) waits for its own.
#pragma once

#include <chrono>
#include <functional>

namespace strevo {

class EventPump {
  public:
    virtual ~EventPump() = default;
    // Handles whatever events are pending, then returns.
    virtual void process_pending_events() = 0;
    // Returns after `duration`, handling events as they arrive meanwhile.
    virtual void wait_processing_events(std::chrono::milliseconds duration) = 0;
};

// Work that goes on by itself while the thread waits, as long as somebody drives it.
class BackgroundWork {
  public:
    virtual ~BackgroundWork() = default;
    // Whether anything is under way that needs driving.
    virtual bool busy() const = 0;
    // Moves everything along as far as it goes without blocking.
    virtual void advance() = 0;
    // Blocks until there is something to advance, or for at most `at_most`.
    virtual void wait_for_activity(std::chrono::milliseconds at_most) = 0;
};

// Installs the pump (nullptr removes it); the caller keeps ownership.
void install_event_pump(EventPump* pump);
// Every wait drives the work from now on, until it is removed; the caller keeps ownership.
void add_background_work(BackgroundWork* work);
void remove_background_work(BackgroundWork* work);

void process_pending_events();

using WaitClock = std::chrono::steady_clock;

// Returns once `done` holds, or at `deadline`, whichever comes first. Meanwhile the window
// handles its events (so a click may run a whole further search in here) and background
// work goes on.
void wait_until(const std::function<bool()>& done,
                WaitClock::time_point deadline = WaitClock::time_point::max());

// Waits for `duration` while the window keeps reacting; zero or less ends at once.
void delay_pumping(std::chrono::milliseconds duration);

}  // namespace strevo
