/*
 * Serves the program's event loop with Qt objects. Each watched socket gets a read notifier, a
 * write notifier or both, and their signals call the client's socket_ready. Each client gets one
 * precise single-shot QTimer that calls timer_due. Waiting runs Qt's processEvents, so window
 * events, sockets and timers are all handled in the same sleep.
 */
#include "app/qt/qt_event_loop.h"

#include <QCoreApplication>
#include <QEventLoop>


namespace strevo {
namespace {

int milliseconds_until(TimePoint when) { return static_cast<int>(sleep_until(when).count()); }

}  // namespace

QtEventLoop::QtEventLoop() = default;
QtEventLoop::~QtEventLoop() = default;

void QtEventLoop::watch(SocketHandle socket, SocketInterest interest, LoopClient& client) {
    // A repeat watch of a socket replaces its client, keeps the notifiers still wanted and drops
    // the others.
    Watched& w = sockets_[socket];
    w.client = &client;
    const auto notifier = [&](std::unique_ptr<QSocketNotifier>& slot, QSocketNotifier::Type type, bool wanted) {
        if (!wanted) {
            slot.reset();
            return;
        }
        if (slot) return;
        slot = std::make_unique<QSocketNotifier>(static_cast<qintptr>(socket), type);
        const bool readable = type == QSocketNotifier::Read;
        // The socket is looked up again when the signal fires, so a notifier signal that comes
        // after unwatch does nothing.
        QObject::connect(slot.get(), &QSocketNotifier::activated, [this, socket, readable] {
            const auto found = sockets_.find(socket);
            if (found == sockets_.end()) return;
            found->second.client->socket_ready(socket, {.readable = readable, .writable = !readable});
        });
    };
    // Interest in writing alone drops the read notifier, interest in reading alone drops the write
    // one, and any other interest keeps both.
    notifier(w.read, QSocketNotifier::Read, interest != SocketInterest::write);
    notifier(w.write, QSocketNotifier::Write, interest != SocketInterest::read);
}

// A notifier may be the one whose signal is being delivered: it is deleted once the signal
// has returned.
void QtEventLoop::unwatch(SocketHandle socket) {
    const auto found = sockets_.find(socket);
    if (found == sockets_.end()) return;
    for (auto* slot : {&found->second.read, &found->second.write}) {
        if (*slot) {
            (*slot)->setEnabled(false);
            slot->release()->deleteLater();
        }
    }
    sockets_.erase(found);
}

void QtEventLoop::set_timer(LoopClient& client, TimePoint when) {
    // TimePoint::max() means no timer is due, so the timer is stopped but kept for reuse.
    auto& timer = timers_[&client];
    if (when == TimePoint::max()) {
        if (timer) timer->stop();
        return;
    }
    if (!timer) {
        timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer.get(), &QTimer::timeout, [&client] { client.timer_due(); });
    }
    timer->start(milliseconds_until(when));
}

void QtEventLoop::forget(LoopClient& client) {
    // The sockets are gathered first because unwatch erases them from the map being walked.
    std::vector<SocketHandle> owned;
    for (const auto& [socket, watched] : sockets_) {
        if (watched.client == &client) owned.push_back(socket);
    }
    for (const SocketHandle socket : owned) unwatch(socket);
    const auto timer = timers_.find(&client);
    if (timer != timers_.end()) {
        timer->second->stop();
        timer->second.release()->deleteLater();
        timers_.erase(timer);
    }
}

// Qt's loop, a turn at a time: each turn sleeps until something happens and handles it.
void QtEventLoop::wait_until(const std::function<bool()>& done, TimePoint deadline) {
    QTimer wake;  // ends the sleep of the last turn at the deadline
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    if (deadline != TimePoint::max()) wake.start(milliseconds_until(deadline));
    // done is tested before the first turn. Each turn blocks until some event, and the wake
    // timer's firing is one, so the deadline check runs in time.
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

void QtEventLoop::process_pending() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

}  // namespace strevo
