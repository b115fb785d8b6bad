#include "net/transfer_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "net/url_check_head.h"
#include "net/web_request.h"
#include "support/files.h"
#include "support/test_servers.h"

namespace strevo {
namespace {

using test::http_response;
using test::RawServer;

// Counts the requests a server is answering at the same moment.
struct Concurrency {
    std::atomic<int> now{0};
    std::atomic<int> most{0};

    RawServer::Responder slow_answer() {
        return [this](const std::string&) -> std::optional<std::string> {
            const int current = ++now;
            int seen = most.load();
            while (current > seen && !most.compare_exchange_weak(seen, current)) {}
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            --now;
            return http_response(200, "ok");
        };
    }
};

std::vector<TransferResult> run_all(TransferEngine& engine, const std::vector<std::string>& urls) {
    std::vector<PendingTransfer> pending;
    for (const auto& url : urls) pending.emplace_back(engine, new_transfer(url));
    std::vector<TransferResult> results;
    for (auto& transfer : pending) results.push_back(transfer.take());
    return results;
}

std::vector<TransferResult> run_all(const std::vector<std::string>& urls) {
    TransferEngine engine;
    return run_all(engine, urls);
}

// A host that accepts every connection is given more and more: it starts with two, and
// each accepted connection makes room for one more.
TEST(TransferEngine, AHostStartsWithTwoAndIsGivenMoreAsItAcceptsConnections) {
    Concurrency concurrency;
    RawServer server(concurrency.slow_answer());
    TransferEngine engine;
    EXPECT_EQ(engine.host_limit(server.url("/s")), 2);
    for (const auto& result : run_all(engine, std::vector<std::string>(12, server.url("/s")))) EXPECT_EQ(result.body, "ok");
    EXPECT_EQ(concurrency.most.load(), 12);
    EXPECT_GE(engine.host_limit(server.url("/s")), 12);
}

// A host that serves three at once and turns the rest away: the engine halves what it gives
// the host at every busy answer that came while others were under way, and the answers say
// that they came from a crowd.
TEST(TransferEngine, ABusyAnswerAmongOthersHalvesWhatTheHostIsGiven) {
    std::atomic<int> now{0};
    RawServer relay([&](const std::string&) -> std::optional<std::string> {
        if (++now > 3) {
            --now;
            return http_response(503, "busy");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        --now;
        return http_response(200, "ok");
    });
    TransferEngine engine;
    int busy = 0;
    for (const auto& result : run_all(engine, std::vector<std::string>(12, relay.url("/r")))) {
        if (result.status != 503) continue;
        ++busy;
        EXPECT_TRUE(result.crowded);
    }
    EXPECT_GT(busy, 0);
    EXPECT_LE(engine.host_limit(relay.url("/r")), 4);
}

// A second try runs alone on its host: it waits for the host to be free, and nothing else
// starts there until it has ended.
TEST(TransferEngine, ATransferAloneOnItsHostHasItToItself) {
    Concurrency concurrency;
    RawServer server(concurrency.slow_answer());
    TransferEngine engine;
    std::vector<PendingTransfer> before;
    for (int i = 0; i < 2; ++i) before.emplace_back(engine, new_transfer(server.url("/before")));
    Transfer alone = new_transfer(server.url("/alone"));
    alone.alone_on_host = true;
    PendingTransfer second_try(engine, std::move(alone));
    std::vector<PendingTransfer> after;
    for (int i = 0; i < 3; ++i) after.emplace_back(engine, new_transfer(server.url("/after")));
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

TEST(TransferEngine, RunsAtMostThirtyTwoTransfersInAll) {
    Concurrency concurrency;
    std::vector<std::unique_ptr<RawServer>> servers;
    std::vector<std::string> urls;
    for (int s = 0; s < 8; ++s) {
        servers.push_back(std::make_unique<RawServer>(concurrency.slow_answer()));
        for (int i = 0; i < 5; ++i) urls.push_back(servers.back()->url("/s"));
    }
    const auto results = run_all(urls);
    EXPECT_TRUE(std::all_of(results.begin(), results.end(), [](const auto& r) { return r.body == "ok"; }));
    EXPECT_EQ(concurrency.most.load(), 32);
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

// Failures keep their cause, in words a person can read.
TEST(TransferResult, SaysWhyATransferFailed) {
    RawServer plain([](const std::string&) { return http_response(200, "not TLS"); });
    RawServer silent([](const std::string&) { return std::nullopt; });
    // Long enough for the TLS server that is none to give up on the handshake first.
    const PageTimeouts quick{.minimum_rate = {.bytes_per_second = 1, .over = std::chrono::seconds(3)}};
    const struct {
        std::string url;
        const char* cause;
    } cases[] = {
        {"http://127.0.0.1:" + std::to_string(test::refused_port()) + "/", "connection refused"},
        {silent.url("/"), "timed out"},
        {"https://127.0.0.1:" + std::to_string(plain.port()) + "/", "TLS failure"},
    };
    for (const auto& c : cases) {
        const TransferResult result = web_request_result({.url = c.url, .timeouts = quick});
        EXPECT_FALSE(result.succeeded()) << c.url;
        EXPECT_FALSE(result.answered()) << c.url;
        EXPECT_EQ(result.describe(), c.cause) << c.url;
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

TEST(TransferEngine, ABodyPastTheLimitFailsTheRequest) {
    const std::string huge(body_limit + 1, 'x');
    RawServer server([&](const std::string&) { return http_response(200, huge); });
    const TransferResult result = web_request_result({.url = server.url("/")});
    EXPECT_TRUE(result.too_large);
    EXPECT_TRUE(result.body.empty());
    EXPECT_EQ(web_request({.url = server.url("/")}), "");
}

}  // namespace
}  // namespace strevo
