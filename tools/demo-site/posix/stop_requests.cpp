#include "stop_requests.h"

#include <pthread.h>

#include <csignal>

namespace strevo::demo {
namespace {

sigset_t stop_signals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

}  // namespace

// Blocked in every thread, so the one waiting in wait() takes them.
StopRequests::StopRequests() {
    const sigset_t signals = stop_signals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

StopRequests::~StopRequests() = default;

void StopRequests::wait() {
    const sigset_t signals = stop_signals();
    int signal_number = 0;
    sigwait(&signals, &signal_number);
}

}  // namespace strevo::demo
