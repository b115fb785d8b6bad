#include "seams/event_pump.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace strevo {
namespace {

EventPump* installed_pump = nullptr;
std::vector<BackgroundWork*> installed_work;

// While transfers are under way and a window is up, the wait alternates between the two in
// slices this short, so neither the window nor a transfer waits longer than this for the
// other. Without a window the network alone is waited for, in longer slices.
constexpr std::chrono::milliseconds window_slice{10};
constexpr std::chrono::milliseconds network_slice{200};

// The works under way; a nested run's engine comes and goes while an outer one is busy.
std::vector<BackgroundWork*> busy_work() {
    std::vector<BackgroundWork*> busy;
    for (BackgroundWork* work : installed_work) {
        if (work->busy()) busy.push_back(work);
    }
    return busy;
}

void advance_all() {
    // A copy: advancing may end a transfer whose owner then goes, taking its engine along.
    const std::vector<BackgroundWork*> works = installed_work;
    for (BackgroundWork* work : works) {
        if (std::find(installed_work.begin(), installed_work.end(), work) != installed_work.end())
            work->advance();
    }
}

// Each busy work waits for its own activity in turn, the slice shared among them.
void wait_for_any(const std::vector<BackgroundWork*>& busy, std::chrono::milliseconds slice) {
    const auto share = std::max(std::chrono::milliseconds(1), slice / static_cast<int>(busy.size()));
    for (BackgroundWork* work : busy) work->wait_for_activity(share);
}

std::chrono::milliseconds until(WaitClock::time_point deadline, std::chrono::milliseconds at_most) {
    if (deadline == WaitClock::time_point::max()) return at_most;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - WaitClock::now());
    return std::clamp(left, std::chrono::milliseconds(0), at_most);
}

}  // namespace

void install_event_pump(EventPump* pump) {
    installed_pump = pump;
}
void add_background_work(BackgroundWork* work) {
    if (work != nullptr) installed_work.push_back(work);
}
void remove_background_work(BackgroundWork* work) {
    std::erase(installed_work, work);
}

void process_pending_events() {
    if (installed_pump != nullptr) installed_pump->process_pending_events();
}

void wait_until(const std::function<bool()>& done, WaitClock::time_point deadline) {
    for (;;) {
        process_pending_events();
        advance_all();
        if (done() || WaitClock::now() >= deadline) return;

        if (const std::vector<BackgroundWork*> busy = busy_work(); !busy.empty()) {
            wait_for_any(busy, until(deadline, installed_pump ? window_slice : network_slice));
        } else if (installed_pump != nullptr) {
            // Nothing to drive: the window's own loop waits, woken by its events. A click
            // that starts a further run drives that run's transfers by its own waits.
            installed_pump->wait_processing_events(until(deadline, network_slice));
        } else {
            std::this_thread::sleep_for(until(deadline, std::chrono::milliseconds(10)));
        }
    }
}

void delay_pumping(std::chrono::milliseconds duration) {
    if (duration <= std::chrono::milliseconds::zero()) return;
    const auto deadline = WaitClock::now() + duration;
    wait_until([] { return false; }, deadline);
}

}  // namespace strevo
