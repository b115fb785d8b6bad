// The plain event loop: a wait sleeps until a socket is ready or a timer is due, and a wait
// inside a wait (a further run started from inside one) leaves the outer one whole.
#include "seams/poll_loop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/sockets.h"

namespace strevo {
namespace {

using namespace std::chrono_literals;

struct Recorder : LoopClient {
    std::vector<std::string> events;
    std::function<void()> on_timer;
    void socket_ready(SocketHandle, SocketReadiness readiness) override {
        events.push_back(readiness.readable ? "readable" : "other");
    }
    void timer_due() override {
        events.push_back("timer");
        if (on_timer) on_timer();
    }
};

// A connected pair of loopback sockets.
struct Pair {
    test::Socket client = test::no_socket;
    test::Socket server = test::no_socket;
    Pair() {
        int port = 0;
        const test::Socket listener = test::listen_on_loopback(port);
        client = test::connect_to("127.0.0.1", port);
        server = test::accept_within(listener, 5000);
        test::close_socket(listener);
    }
    ~Pair() {
        test::close_socket(client);
        test::close_socket(server);
    }
};

TEST(PollLoop, AWaitEndsWhenItsSocketHasSomethingToRead) {
    PollLoop loop;
    Recorder recorder;
    Pair pair;
    loop.watch(pair.client, SocketInterest::read, recorder);
    loop.wait_until([] { return false; }, std::chrono::steady_clock::now() + 50ms);
    EXPECT_TRUE(recorder.events.empty());  // nothing to read yet

    ASSERT_TRUE(test::send_all(pair.server, "x"));
    loop.wait_until([&] { return !recorder.events.empty(); }, std::chrono::steady_clock::now() + 10s);
    EXPECT_EQ(recorder.events, std::vector<std::string>{"readable"});

    loop.unwatch(pair.client);
    recorder.events.clear();
    loop.wait_until([] { return false; }, std::chrono::steady_clock::now() + 30ms);
    EXPECT_TRUE(recorder.events.empty());
}

// Timers are the only thing that wakes a wait with no socket ready; one set to never is none.
TEST(PollLoop, TimersFireWhenDueAndOnlyThen) {
    PollLoop loop;
    Recorder first, second, cancelled;
    const auto start = std::chrono::steady_clock::now();
    loop.set_timer(second, start + 40ms);
    loop.set_timer(first, start + 20ms);
    loop.set_timer(cancelled, start + 10ms);
    loop.set_timer(cancelled, TimePoint::max());
    std::vector<std::string> order;
    first.on_timer = [&] { order.push_back("first"); };
    second.on_timer = [&] { order.push_back("second"); };
    loop.wait_until([&] { return order.size() == 2; }, start + 10s);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 40ms);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(cancelled.events.empty());
}

// A timer whose action waits itself (a click that runs a whole further search): the inner
// wait runs to its end inside the outer one, which then goes on.
TEST(PollLoop, AWaitInsideAWaitEndsFirst) {
    PollLoop loop;
    Recorder outer_timer, inner_timer;
    std::vector<std::string> log;
    bool outer_done = false;
    outer_timer.on_timer = [&] {
        log.push_back("inner starts");
        bool inner_done = false;
        inner_timer.on_timer = [&] { inner_done = true; };
        loop.set_timer(inner_timer, std::chrono::steady_clock::now() + 10ms);
        loop.wait_until([&] { return inner_done; }, std::chrono::steady_clock::now() + 10s);
        log.push_back("inner ends");
        outer_done = true;
    };
    loop.set_timer(outer_timer, std::chrono::steady_clock::now());
    loop.wait_until([&] { return outer_done; }, std::chrono::steady_clock::now() + 10s);
    EXPECT_EQ(log, (std::vector<std::string>{"inner starts", "inner ends"}));
}

// A loop that only notes the deadlines it is asked to wait until.
struct DeadlineRecorder : EventLoop {
    std::vector<TimePoint> deadlines;
    void watch(SocketHandle, SocketInterest, LoopClient&) override {}
    void unwatch(SocketHandle) override {}
    void set_timer(LoopClient&, TimePoint) override {}
    void forget(LoopClient&) override {}
    void wait_until(const std::function<bool()>&, TimePoint deadline) override { deadlines.push_back(deadline); }
    void process_pending() override {}
};

// What a pause asks of the loop, read from the deadlines it sets rather than from how long
// it took, which a busy machine stretches.
TEST(DelayPumping, ZeroAndNegativeDurationsEndAtOnce) {
    DeadlineRecorder recorder;
    {
        InstalledEventLoop installed(recorder);
        const TimePoint before = std::chrono::steady_clock::now();
        delay_pumping(0ms);
        delay_pumping(-5ms);
        for (const TimePoint deadline : recorder.deadlines) EXPECT_LE(deadline, before);
        recorder.deadlines.clear();

        const TimePoint start = std::chrono::steady_clock::now();
        delay_pumping(20ms);
        const TimePoint end = std::chrono::steady_clock::now();
        ASSERT_EQ(recorder.deadlines.size(), 1u);
        EXPECT_GE(recorder.deadlines[0], start + 20ms);
        EXPECT_LE(recorder.deadlines[0], end + 20ms);
    }
    // On the plain loop, the pause lasts its length at least.
    const TimePoint start = std::chrono::steady_clock::now();
    delay_pumping(20ms);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
}

}  // namespace
}  // namespace strevo
