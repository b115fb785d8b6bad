// Actions a test schedules into the program's waits, as a window's timers would run them:
// each runs inside the first wait of the event loop that is under way when it is due (so an
// action may change a setting, or run a whole further search, "during" a run).
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>
#include <vector>

#include "seams/event_loop.h"

namespace strevo::test {

class TimerPump : public LoopClient {
  public:
    TimerPump() = default;
    ~TimerPump() override { event_loop().forget(*this); }
    TimerPump(const TimerPump&) = delete;
    TimerPump& operator=(const TimerPump&) = delete;

    // Runs `action` in the first wait under way `delay` from now.
    void after(std::chrono::milliseconds delay, std::function<void()> action) {
        actions_.emplace_back(std::chrono::steady_clock::now() + delay, std::move(action));
        arm();
    }

    void socket_ready(SocketHandle, SocketReadiness) override {}
    void timer_due() override {
        const auto now = std::chrono::steady_clock::now();
        for (size_t i = 0; i < actions_.size();) {
            if (actions_[i].first > now) {
                ++i;
                continue;
            }
            const std::function<void()> action = std::move(actions_[i].second);
            actions_.erase(actions_.begin() + static_cast<std::ptrdiff_t>(i));
            action();  // may schedule more, or run a whole further search
        }
        arm();
    }

  private:
    void arm() {
        TimePoint next = TimePoint::max();
        for (const auto& [when, action] : actions_) next = std::min(next, when);
        event_loop().set_timer(*this, next);
    }

    std::vector<std::pair<TimePoint, std::function<void()>>> actions_;
};

}  // namespace strevo::test
