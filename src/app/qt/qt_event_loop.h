// The window's event loop as the program's one loop: the network's sockets watched by socket
// notifiers and its timers by Qt timers, so every wait runs Qt's own loop, which sleeps until
// a window event, a socket or a timer wakes it.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <map>
#include <memory>

#include "seams/event_loop.h"

namespace strevo {

class QtEventLoop : public EventLoop {
  public:
    QtEventLoop();
    ~QtEventLoop() override;

    void watch(SocketHandle socket, SocketInterest interest, LoopClient& client) override;
    void unwatch(SocketHandle socket) override;
    void set_timer(LoopClient& client, TimePoint when) override;
    void forget(LoopClient& client) override;
    void wait_until(const std::function<bool()>& done, TimePoint deadline) override;
    void process_pending() override;

  private:
    struct Watched {
        LoopClient* client = nullptr;
        std::unique_ptr<QSocketNotifier> read;
        std::unique_ptr<QSocketNotifier> write;
    };
    std::map<SocketHandle, Watched> sockets_;
    std::map<LoopClient*, std::unique_ptr<QTimer>> timers_;
};

}  // namespace strevo
