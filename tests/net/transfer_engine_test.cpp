// The engine over real loopback sockets: what it may start at once, when it tries again, and
// its time limits, which the tests make come due by setting the engine's clock.
#include "net/transfer_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "net/transfer_failure.h"
#include "net/url_check_head.h"
#include "net/web_request.h"
#include "net/web_request_object.h"
#include "support/files.h"
#include "support/manual_clock.h"
#include "support/test_servers.h"

namespace strevo {
namespace {

using namespace std::chrono_literals;
using test::http_response;
using test::RawServer;

TimePoint in(std::chrono::milliseconds from_now) { return std::chrono::steady_clock::now() + from_now; }

// Holds every request until opened, counting those held at the same moment.
class Gate {
  public:
    RawServer::Responder responder() {
        return [this](const std::string&) -> std::optional<std::string> {
            std::unique_lock lock(mutex_);
            most_ = std::max(most_, ++now_);
            changed_.notify_all();
            changed_.wait(lock, [&] { return open_; });
            --now_;
            return http_response(200, "ok");
        };
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    int now() {
        std::lock_guard lock(mutex_);
        return now_;
    }
    int most() {
        std::lock_guard lock(mutex_);
        return most_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int now_ = 0;
    int most_ = 0;
    bool open_ = false;
};

// The limit in all holds whatever the hosts would take: with forty transfers held by their
// servers, thirty-two are under way and the rest wait; once those have waited for their
// answers a while they hold no place, and the rest start. Every one ends once let go.
TEST(TransferEngine, RunsThirtyTwoAtOnceAndMoreOnlyBesideThoseThatWait) {
    Gate gate;
    std::vector<std::unique_ptr<RawServer>> servers;
    test::ManualClock clock;
    TransferEngine engine({}, clock);
    std::vector<PendingTransfer> transfers;
    for (int s = 0; s < 8; ++s) {
        servers.push_back(std::make_unique<RawServer>(gate.responder()));
        for (int i = 0; i < 5; ++i) transfers.emplace_back(engine, new_transfer(servers.back()->url("/s")));
    }
    wait_until([&] { return gate.now() == 32; }, in(20s));
    EXPECT_EQ(gate.now(), 32);
    EXPECT_EQ(engine.running(), 32);

    clock.advance(1s);
    engine.timer_due();
    EXPECT_EQ(engine.active(), 8);  // the thirty-two wait: the other eight have started
    wait_until([&] { return gate.now() == 40; }, in(20s));
    EXPECT_EQ(gate.now(), 40);
    gate.open();
    for (auto& transfer : transfers) EXPECT_EQ(transfer.take().body, "ok");
}

// A transfer whose answer has not begun gives its place up after a quarter of a second; one
// whose answer has begun keeps it for a second without a byte (a stream may pause between
// its pieces). Each place freed goes to the next transfer at once.
TEST(TransferEngine, AnUnansweredTransferWaitsSoonerThanOneWhoseAnswerPaused) {
    RawServer silent([](const std::string&) { return std::nullopt; });
    std::atomic<bool> over{false};
    test::HttpFixture paused;  // the headers and one byte of a hundred, then nothing
    paused.server().Get("/", [&](const auto&, auto& response) {
        response.set_content_provider(100, "text/plain", [&](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset == 0) return sink.write("x", 1);
            while (!over) std::this_thread::sleep_for(10ms);
            return false;
        });
    });
    paused.start();
    RawServer answering([](const std::string&) { return http_response(200, "ok"); });

    test::ManualClock clock;
    TransferEngine engine({.at_once = 2}, clock);
    const TransferEngine::Id unanswered = engine.start(new_transfer(silent.url("/")));
    const TransferEngine::Id begun = engine.start(new_transfer(paused.base() + "/"));
    PendingTransfer next(engine, new_transfer(answering.url("/")));
    wait_until([&] { return engine.state(unanswered) == TransferState::receiving && engine.body_bytes(begun) > 0; },
               in(10s));
    ASSERT_EQ(engine.active(), 2);

    const struct {
        std::chrono::milliseconds later;
        TransferState unanswered, begun;
    } steps[] = {
        {249ms, TransferState::receiving, TransferState::receiving},
        {1ms, TransferState::waiting, TransferState::receiving},
        {749ms, TransferState::waiting, TransferState::receiving},
        {1ms, TransferState::waiting, TransferState::waiting},
    };
    std::chrono::milliseconds since{0};
    for (const auto& step : steps) {
        since += step.later;
        clock.advance(step.later);
        engine.timer_due();
        EXPECT_EQ(engine.state(unanswered), step.unanswered) << since.count() << " ms";
        EXPECT_EQ(engine.state(begun), step.begun) << since.count() << " ms";
    }
    EXPECT_EQ(next.take().body, "ok");  // started in the place the unanswered one gave up
    engine.cancel(unanswered);
    engine.cancel(begun);
    over = true;
}

// A host that accepts every connection is given one more for each: twelve held requests to
// one host all get under way, two at first.
TEST(TransferEngine, AHostIsGivenMoreAsItAcceptsConnections) {
    Gate gate;
    RawServer server(gate.responder());
    TransferEngine engine;
    EXPECT_EQ(engine.host_limit(server.url("/s")), 2);
    std::vector<PendingTransfer> transfers;
    for (int i = 0; i < 12; ++i) transfers.emplace_back(engine, new_transfer(server.url("/s")));
    wait_until([&] { return gate.now() == 12; }, in(20s));
    EXPECT_EQ(gate.now(), 12);
    EXPECT_GE(engine.host_limit(server.url("/s")), 12);
    gate.open();
    for (auto& transfer : transfers) EXPECT_EQ(transfer.take().body, "ok");
}

// A relay that serves three at once and answers any more at once with 503 (and holds its
// three until it has turned one away): every busy answer came among others and says so
// (crowded), and a transfer tried again alone on its host is never turned away.
TEST(TransferEngine, BusyAnswersAmongOthersAreCrowdedAndATryAloneGetsThrough) {
    std::mutex mutex;
    std::condition_variable turned_away;
    int serving = 0;
    int refusals = 0;
    RawServer relay([&](const std::string&) -> std::optional<std::string> {
        std::unique_lock lock(mutex);
        if (serving == 3) {
            ++refusals;
            turned_away.notify_all();
            return http_response(503, "busy");
        }
        ++serving;
        turned_away.wait_for(lock, 10s, [&] { return refusals > 0; });
        --serving;
        return http_response(200, "ok");
    });
    TransferEngine engine;
    std::vector<PendingTransfer> first;
    for (int i = 0; i < 12; ++i) first.emplace_back(engine, new_transfer(relay.url("/r")));
    int busy = 0;
    std::vector<PendingTransfer> again;
    for (auto& transfer : first) {
        const TransferResult result = transfer.take();
        if (result.status != 503) continue;
        ++busy;
        EXPECT_TRUE(result.crowded);
        Transfer alone = new_transfer(relay.url("/r"));
        alone.alone_on_host = true;
        again.emplace_back(engine, std::move(alone));
    }
    EXPECT_GT(busy, 0);
    for (auto& transfer : again) EXPECT_EQ(transfer.take().status, 200);
}

// A second try waits until its host is free, and nothing else starts there meanwhile.
TEST(TransferEngine, ATransferAloneOnItsHostHasItToItself) {
    Gate gate;
    RawServer server(gate.responder());
    TransferEngine engine;
    std::vector<PendingTransfer> before;
    for (int i = 0; i < 2; ++i) before.emplace_back(engine, new_transfer(server.url("/before")));
    Transfer alone = new_transfer(server.url("/alone"));
    alone.alone_on_host = true;
    PendingTransfer second_try(engine, std::move(alone));
    std::vector<PendingTransfer> after;
    for (int i = 0; i < 3; ++i) after.emplace_back(engine, new_transfer(server.url("/after")));
    gate.open();
    const TransferResult result = second_try.take();
    EXPECT_EQ(result.body, "ok");
    EXPECT_FALSE(result.shared_host);
    for (auto& transfer : after) EXPECT_EQ(transfer.take().body, "ok");
    const auto requests = server.requests();
    const auto position = [&](const std::string& path) {
        for (size_t i = 0; i < requests.size(); ++i) {
            if (requests[i].find("GET " + path) == 0) return i;
        }
        return requests.size();
    };
    EXPECT_EQ(position("/alone"), 2u);  // after both of the first two, before any of the rest
}

TEST(TransferEngine, ACancelledTransferMakesRoomForTheNext) {
    RawServer silent([](const std::string&) { return std::nullopt; });
    RawServer answering([](const std::string&) { return http_response(200, "ok"); });
    TransferEngine engine({.at_once = 1, .per_host_start = 1});
    PendingTransfer stuck(engine, new_transfer(silent.url("/")));
    PendingTransfer waiting(engine, new_transfer(answering.url("/")));
    stuck = PendingTransfer();  // cancelled
    EXPECT_EQ(waiting.take().body, "ok");
}

// Every time limit is the engine's, on its clock: a transfer ends when the clock says its
// limit has passed, and not a moment before, however long it has really been waiting.
TEST(TransferEngine, TimeLimitsComeDueOnTheEnginesClock) {
    RawServer silent([](const std::string&) { return std::nullopt; });
    // The headers and one byte of a hundred, then nothing until the test is over.
    std::atomic<bool> over{false};
    test::HttpFixture trickle;
    trickle.server().Get("/", [&](const auto&, auto& response) {
        response.set_content_provider(100, "text/plain", [&](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset == 0) return sink.write("x", 1);
            while (!over) std::this_thread::sleep_for(10ms);
            return false;
        });
    });
    trickle.start();
    const auto trickle_url = [&] { return trickle.base() + "/"; };
    struct Case {
        const char* what;
        std::string url;
        Transfer (*limits)(Transfer);
        std::chrono::milliseconds before;  // the clock set short of the limit: still under way
        std::chrono::milliseconds past;    // then past it
        TransferFailure failure;
    };
    const Case cases[] = {
        {"a deadline before any answer", silent.url("/"),
         [](Transfer t) { t.deadline = 10s; return t; }, 9'999ms, 1ms, TransferFailure::no_answer},
        {"a pause before any answer", silent.url("/"),
         [](Transfer t) { t.pause_timeout = 1s; return t; }, 999ms, 1ms, TransferFailure::no_answer},
        {"a pause inside an answer", trickle_url(),
         [](Transfer t) { t.pause_timeout = 1s; return t; }, 999ms, 1ms, TransferFailure::timed_out},
        {"a deadline inside an answer", trickle_url(),
         [](Transfer t) { t.deadline = 60s; return t; }, 59'999ms, 1ms, TransferFailure::too_slow},
        {"a least rate not met", trickle_url(),
         [](Transfer t) { t.minimum_rate = {.bytes_per_second = 1024, .over = 30s}; return t; }, 29'999ms, 1ms,
         TransferFailure::too_slow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ManualClock clock;
        TransferEngine engine({}, clock);
        const TransferEngine::Id id = engine.start(c.limits(new_transfer(c.url)));
        wait_until([&] { return engine.state(id) == TransferState::receiving; }, in(10s));
        if (c.failure != TransferFailure::no_answer) wait_until([&] { return engine.body_bytes(id) > 0; }, in(10s));
        clock.advance(c.before);
        engine.timer_due();
        EXPECT_FALSE(engine.finished(id));
        clock.advance(c.past);
        engine.timer_due();
        ASSERT_TRUE(engine.finished(id));
        const TransferResult result = engine.take(id);
        EXPECT_EQ(classify(result), c.failure) << describe(classify(result));
        EXPECT_EQ(result.took, c.before + c.past);
    }
    over = true;
}

// A loop held up past a transfer's pause (a busy machine, a window being dragged) finds
// several answers waiting at once: each is read before any limit is judged, so none is
// ended for a silence that was only the loop's.
TEST(TransferEngine, AnswersThatCameWhileTheLoopWasHeldUpAreReadBeforeTheLimits) {
    // Each server sends the start of its answer, then the rest once let go.
    std::atomic<bool> let_go{false};
    std::vector<std::unique_ptr<test::HttpFixture>> servers;
    for (int i = 0; i < 2; ++i) {
        auto& server = *servers.emplace_back(std::make_unique<test::HttpFixture>());
        server.server().Get("/", [&](const auto&, auto& response) {
            response.set_content_provider(2, "text/plain", [&](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset == 0) return sink.write("o", 1);
                while (!let_go) std::this_thread::sleep_for(1ms);
                return sink.write("k", 1);
            });
        });
        server.start();
    }
    test::ManualClock clock;
    TransferEngine engine({}, clock);
    std::vector<TransferEngine::Id> ids;
    for (const auto& server : servers) {
        Transfer transfer = new_transfer(server->base() + "/");
        transfer.pause_timeout = 1s;
        ids.push_back(engine.start(std::move(transfer)));
    }
    wait_until([&] { return engine.body_bytes(ids[0]) == 1 && engine.body_bytes(ids[1]) == 1; }, in(10s));
    clock.advance(2s);
    let_go = true;
    std::this_thread::sleep_for(200ms);  // the loop held up while both answers arrive
    for (const TransferEngine::Id id : ids) {
        const TransferResult result = engine.take(id);
        EXPECT_EQ(classify(result), TransferFailure::none) << describe(classify(result));
        EXPECT_EQ(result.body, "ok");
    }
}

// Failures keep their cause, in words a person can read.
TEST(TransferResult, SaysWhyATransferFailed) {
    RawServer plain([](const std::string&) { return http_response(200, "not TLS"); });
    const struct {
        std::string url;
        const char* cause;
    } cases[] = {
        {"http://127.0.0.1:" + std::to_string(test::refused_port()) + "/", "connection refused"},
        {"https://127.0.0.1:" + std::to_string(plain.port()) + "/", "TLS failure"},
    };
    for (const auto& c : cases) {
        const TransferResult result = web_request_result({.url = c.url});
        EXPECT_FALSE(result.succeeded()) << c.url;
        EXPECT_FALSE(result.answered()) << c.url;
        EXPECT_EQ(describe(classify(result)), c.cause) << c.url;
    }
}

// A header line that merely begins like a status line is an ordinary header line.
TEST(TransferEngine, StatusLinesOnlyStartAHeaderBlock) {
    RawServer server([](const std::string&) -> std::optional<std::string> {
        return "HTTP/1.1 200 OK\r\nHTTP/x: y\r\nContent-Length: 0\r\n\r\n";
    });
    EXPECT_TRUE(url_check_head(server.url("/a.flv")));
    std::string headers;
    web_request({.url = server.url("/"), .headers_out = &headers});
    EXPECT_EQ(headers, "HTTP/1.1 200 OK\r\nHTTP/x: y\r\nContent-Length: 0\r\n\r\n");
}

// What a hostile server can make the program hold is bounded: a body or a header block past
// its limit fails the request, a body as soon as its stated length says it will pass it.
TEST(TransferEngine, BodiesAndHeadersPastTheirLimitsFailTheRequest) {
    // The length says one byte too many; the bytes are never sent, and need not be.
    const std::string stated_past_the_limit =
        "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body_limit + 1) + "\r\n\r\n" + std::string(1000, 'x');
    RawServer big_body([&](const std::string&) { return stated_past_the_limit; });
    RawServer big_body_of_no_stated_length([](const std::string&) {
        return "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(body_limit + 1, 'x');
    });
    std::string many_headers;
    for (int i = 0; i < 10'000; ++i) many_headers += "X-Filler-" + std::to_string(i) + ": " + std::string(90, 'h') + "\r\n";
    RawServer big_headers([&](const std::string&) { return http_response(200, "ok", many_headers); });

    const TransferResult stated = web_request_result({.url = big_body.url("/")});
    EXPECT_EQ(classify(stated), TransferFailure::too_large);
    EXPECT_TRUE(stated.body.empty());
    const TransferResult read_up_to_the_limit = web_request_result({.url = big_body_of_no_stated_length.url("/")});
    EXPECT_EQ(classify(read_up_to_the_limit), TransferFailure::too_large);
    EXPECT_TRUE(read_up_to_the_limit.body.empty());
    EXPECT_EQ(web_request({.url = big_body.url("/")}), "");
    // A request that reads only the start of its answer (a playlist's first line) takes it
    // whatever length is stated.
    const auto first_hundred = [](std::string_view body) { return body.size() >= 100; };
    EXPECT_THAT(web_request_object({.url = big_body.url("/"), .body_complete = first_hundred}), testing::StartsWith("xxx"));
    EXPECT_EQ(classify(web_request_result({.url = big_headers.url("/")})), TransferFailure::headers_too_large);
}

// A loop on a clock of the test's own, over the plain loop: it records the time the engine
// asks to be woken at, and has the plain loop wake it as much later as that time is.
class ManualTimeLoop : public EventLoop {
  public:
    explicit ManualTimeLoop(const Clock& clock) : plain_(event_loop()), clock_(clock) {}

    void watch(SocketHandle socket, SocketInterest interest, LoopClient& client) override {
        plain_.watch(socket, interest, client);
    }
    void unwatch(SocketHandle socket) override { plain_.unwatch(socket); }
    void set_timer(LoopClient& client, TimePoint when) override {
        armed = when;
        plain_.set_timer(client, when == TimePoint::max() ? when : std::chrono::steady_clock::now() + (when - clock_.now()));
    }
    void forget(LoopClient& client) override { plain_.forget(client); }
    void wait_until(const std::function<bool()>& done, TimePoint deadline) override { plain_.wait_until(done, deadline); }
    void process_pending() override { plain_.process_pending(); }
    const Clock& clock() const override { return clock_; }

    TimePoint armed = TimePoint::max();

  private:
    EventLoop& plain_;
    const Clock& clock_;
};

// The engine's limits are on its clock and the loop's timer on the loop's: the engine asks to
// be woken when its next limit is due, counted from the loop's time, however far apart the
// two clocks are.
TEST(TransferEngine, ArmsTheLoopsTimerForItsNextLimitOnTheLoopsClock) {
    Gate gate;
    RawServer server(gate.responder());
    test::ManualClock loop_clock;
    loop_clock.advance(1h);
    ManualTimeLoop loop(loop_clock);
    const InstalledEventLoop installed(loop);
    {
        test::ManualClock clock;
        TransferEngine engine({}, clock);
        Transfer transfer = new_transfer(server.url("/s"));
        transfer.deadline = 10s;
        const TransferEngine::Id id = engine.start(std::move(transfer));
        wait_until([&] { return gate.now() == 1; }, in(10s));  // the request is in, its answer held
        // libcurl's own timer for the connection runs out on its real clock; once the loop's
        // time is past it, libcurl has had its call and wants no other.
        wait_until([] { return false; }, in(300ms));
        loop_clock.advance(1s);
        engine.timer_due();
        const struct {
            std::chrono::seconds later;
            std::chrono::seconds deadline_in;
        } steps[] = {{4s, 6s}, {2s, 4s}, {3s, 1s}};
        for (const auto& step : steps) {
            clock.advance(step.later);
            engine.timer_due();
            EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(loop.armed - loop_clock.now()),
                      step.deadline_in)
                << step.later.count();
        }
        clock.advance(1s);
        engine.timer_due();
        EXPECT_TRUE(engine.finished(id));
        EXPECT_EQ(classify(engine.take(id)), TransferFailure::no_answer);
    }
    gate.open();
}

}  // namespace
}  // namespace strevo
