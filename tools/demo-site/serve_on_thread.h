// Running a bound httplib server's loop on a thread of its own.
#pragma once

#include <httplib.h>

#include <chrono>
#include <thread>

namespace strevo::demo {

// Starts the loop of the bound `server` on a new thread and returns once the loop has begun.
// httplib's stop() leaves alone a server whose loop has not begun, and that loop then never
// ends: a server stopped right after its start (a test that makes no request) would be waited
// for for ever.
inline std::thread serve_on_thread(httplib::Server& server) {
    std::thread thread([&server] { server.listen_after_bind(); });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server.is_running() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return thread;
}

}  // namespace strevo::demo
