// An event pump without a window, for tests that act while a run waits: what a test
// schedules runs inside the run's waits, as a timer of a window's event loop would.
#pragma once

#include <chrono>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "seams/event_pump.h"

namespace strevo::test {

class TimerPump : public EventPump {
  public:
    using Clock = std::chrono::steady_clock;

    TimerPump() { install_event_pump(this); }
    ~TimerPump() override { install_event_pump(nullptr); }
    TimerPump(const TimerPump&) = delete;
    TimerPump& operator=(const TimerPump&) = delete;

    // Runs `action` during the first wait that lasts past `delay` from now.
    void after(std::chrono::milliseconds delay, std::function<void()> action) {
        timers_.emplace_back(Clock::now() + delay, std::move(action));
    }

    void process_pending_events() override {
        const auto now = Clock::now();
        for (size_t i = 0; i < timers_.size();) {
            if (timers_[i].first > now) {
                ++i;
                continue;
            }
            const std::function<void()> action = std::move(timers_[i].second);
            timers_.erase(timers_.begin() + static_cast<std::ptrdiff_t>(i));
            action();  // may schedule more, or run a whole further search
        }
    }
    void wait_processing_events(std::chrono::milliseconds duration) override {
        std::this_thread::sleep_for(std::min(duration, std::chrono::milliseconds(5)));
        process_pending_events();
    }

  private:
    std::vector<std::pair<Clock::time_point, std::function<void()>>> timers_;
};

}  // namespace strevo::test
