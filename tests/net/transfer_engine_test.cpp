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

std::vector<TransferResult> run_all(const std::vector<std::string>& urls) {
    std::vector<PendingTransfer> pending;
    for (const auto& url : urls) pending.emplace_back(new_transfer(url));
    std::vector<TransferResult> results;
    for (auto& transfer : pending) results.push_back(transfer.take());
    return results;
}

TEST(TransferEngine, RunsAtMostSixTransfersToOneHostAndPort) {
    Concurrency concurrency;
    RawServer server(concurrency.slow_answer());
    const std::vector<std::string> urls(10, server.url("/s"));
    for (const auto& result : run_all(urls)) EXPECT_EQ(result.body, "ok");
    EXPECT_EQ(concurrency.most.load(), 6);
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
    TransferEngine& engine = TransferEngine::instance();
    const TransferLimits old_limits = engine.limits();
    engine.set_limits({.at_once = 1, .per_host = 1});
    PendingTransfer stuck(new_transfer(silent.url("/")));
    PendingTransfer waiting(new_transfer(answering.url("/")));
    stuck = PendingTransfer();  // cancelled
    EXPECT_EQ(waiting.take().body, "ok");
    engine.set_limits(old_limits);
}

// Failures keep their cause, in words a person can read.
TEST(TransferResult, SaysWhyATransferFailed) {
    RawServer plain([](const std::string&) { return http_response(200, "not TLS"); });
    RawServer silent([](const std::string&) { return std::nullopt; });
    set_page_timeouts({.connect = std::chrono::seconds(30), .stall = std::chrono::seconds(1)});
    const struct {
        std::string url;
        const char* cause;
    } cases[] = {
        {"http://127.0.0.1:" + std::to_string(test::refused_port()) + "/", "connection refused"},
        {silent.url("/"), "timed out"},
        {"https://127.0.0.1:" + std::to_string(plain.port()) + "/", "TLS failure"},
    };
    for (const auto& c : cases) {
        const TransferResult result = web_request_result({.url = c.url});
        EXPECT_FALSE(result.succeeded()) << c.url;
        EXPECT_FALSE(result.answered()) << c.url;
        EXPECT_EQ(result.describe(), c.cause) << c.url;
    }
    set_page_timeouts({});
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
