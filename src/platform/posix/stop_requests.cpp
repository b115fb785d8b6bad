#include "platform/stop_requests.h"

#include <pthread.h>
#include <signal.h>

#include <thread>

namespace strevo {

// The signals are blocked in every thread (threads started later inherit the mask) and
// taken by one thread that waits for them, so the stop runs as ordinary code, not in a
// signal handler.
void on_stop_request(std::function<void(int exit_code)> stop) {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&signals, signal_number);
    if (pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0) return;
    std::thread([signals, stop = std::move(stop)] {
        int signal_number = 0;
        while (sigwait(&signals, &signal_number) != 0) {
        }
        stop(128 + signal_number);
    }).detach();
}

void keep_going_on_broken_pipe() {
    signal(SIGPIPE, SIG_IGN);
}

}  // namespace strevo
