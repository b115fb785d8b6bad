/*
 * Tests web_request_object by checking what it puts on the wire through a RawServer or a
 * TunnelProxy, and what it writes back through its out-pointers. Each call passes one options
 * struct built with designated initializers. The last case shows how a RequestObject passed in by
 * pointer keeps its timeout from one call to the next.
 */
#include "net/web_request_object.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "support/test_servers.h"

namespace strevo {
namespace {

using test::http_response;
using test::LateAnswer;
using test::RawServer;
using testing::HasSubstr;
using testing::Not;

// The expected text fixes the header set and its order: Host, Accept, a Referer equal to the
// requested URL, Accept-Language, then User-Agent. Adding or reordering any header breaks this
// comparison.
TEST(WebRequestObject, ProbeRequestSendsTheFourDefaultHeadersInOrder) {
    RawServer server([](const std::string&) {
        return http_response(200, "#EXTM3U\n", "Set-Cookie: k=v; path=/\r\n");
    });
    const std::string url = server.url("/live/index.m3u8");
    std::string headers_out;
    int status = -1;
    EXPECT_EQ(web_request_object({.url = url, .headers_out = &headers_out, .status_out = &status,
                                  .timeout = PhaseTimeout::seconds(1)}),
              "#EXTM3U\n");
    EXPECT_EQ(status, 200);
    // The captured block begins at the server's first header, not at a status line, and may
    // continue after it, hence StartsWith.
    EXPECT_THAT(headers_out, testing::StartsWith("Set-Cookie: k=v; path=/\r\n"));
    EXPECT_EQ(server.requests().at(0),
              "GET /live/index.m3u8 HTTP/1.1\r\n"
              "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n"
              "Accept: */*\r\n"
              "Referer: " + url + "\r\n"
              "Accept-Language: zh-cn\r\n"
              "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)\r\n\r\n");
}

// The extra headers carry Connection twice, in different case, and the last one has no trailing
// CRLF. The expected order is Cookie, X-A, one Connection: Keep-Alive, then Accept. The passed
// "Cookie: a=1" goes out with two spaces after the colon.
TEST(WebRequestObject, ProxyHeaderRules) {
    test::TunnelProxy proxy;
    std::string cookies = "Cookie: a=1";
    EXPECT_EQ(web_request_object({.url = "http://stream.example/x.m3u8",
                                  .cookies = &cookies,
                                  .extra_headers = "Connection: keep-alive\r\nX-A: 1\r\n"
                                                   "connection: Keep-Alive",
                                  .proxy = proxy.address()}),
              "via proxy");
    const std::string request = proxy.heads().at(0);
    EXPECT_THAT(request, testing::StartsWith("GET http://stream.example/x.m3u8 HTTP/1.1\r\n"));
    EXPECT_THAT(request, HasSubstr("Cookie:  a=1\r\n"
                                   "X-A: 1\r\n"
                                   "Connection: Keep-Alive\r\n"
                                   "Accept: */*\r\n"));
    EXPECT_EQ(cookies, "a=1");  // sent as " a=1", then trimmed by the merge
}

// The search resumes one byte past each hit, so overlapping matches count: "aa" occurs 3 times in
// "aaaa".
size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The proxy's password is for the proxy: sent to it once, whether it forwards the request
// (http) or opens a tunnel (https), and never through the tunnel to the destination.
TEST(WebRequestObject, ProxyCredentialsReachTheProxyOnlyAndOnce) {
    const std::string credentials = "Proxy-Authorization: Basic dXNlcjpwYXNz\r\n";  // user:pass
    test::HttpFixture destination(true);
    std::vector<std::string> seen_by_destination;
    destination.server().Get("/x.m3u8", [&](const httplib::Request& request, httplib::Response& response) {
        for (const auto& [name, value] : request.headers) seen_by_destination.push_back(name + ": " + value);
        response.set_content("#EXTM3U\n", "audio/mpegurl");
    });
    destination.start();

    // The first URL is plain http, so the proxy forwards it. The second is the https fixture,
    // which is reached through a tunnel.
    for (const std::string& url : {std::string("http://stream.example/x.m3u8"), destination.base() + "/x.m3u8"}) {
        test::TunnelProxy proxy;
        const Bytes body = web_request_object(
            {.url = url, .proxy = proxy.address(), .proxy_user = "user", .proxy_password = "pass"});
        EXPECT_FALSE(body.empty()) << url;
        // Exactly one head per proxy, because a second request carrying the credentials would also
        // break the "once" rule.
        ASSERT_EQ(proxy.heads().size(), 1u) << url;
        EXPECT_EQ(occurrences(proxy.heads()[0], credentials), 1u) << proxy.heads()[0];
    }
    // Without this guard, an empty record would let the loop below pass without checking anything.
    ASSERT_FALSE(seen_by_destination.empty());
    for (const auto& header : seen_by_destination) EXPECT_THAT(header, Not(HasSubstr("Proxy-Authorization")));
}

TEST(WebRequestObject, PostSendsTheBodyAndFormType) {
    RawServer server([](const std::string&) { return http_response(201, "made"); });
    int status = 0;
    // A 201 status goes to status_out as it is.
    web_request_object({.url = server.url("/p"), .method = HttpMethod::post, .body_text = "a=1", .status_out = &status});
    EXPECT_EQ(status, 201);
    const std::string request = server.requests().at(0);
    EXPECT_THAT(request, testing::StartsWith("POST /p HTTP/1.1\r\n"));
    EXPECT_THAT(request, HasSubstr("Content-Type: application/x-www-form-urlencoded\r\n"));
    // The body follows the blank line directly, with nothing after it.
    EXPECT_THAT(request, testing::EndsWith("\r\n\r\na=1"));
}

TEST(WebRequestObject, SilentServerGivesEmptyAnswerWithinTheTimeOut) {
    LateAnswer late;
    // Every request's answer is held until release(), which is called only after the request has
    // returned. The call can therefore end only through its own one-second timeout.
    RawServer silent([&](const std::string&) { return late(); });
    int status = -1;
    // Both out-values start from non-default values ("old" and -1), so the checks below show that
    // a failed call overwrites them.
    std::string headers = "old";
    const Bytes body = web_request_object(
        {.url = silent.url("/x.m3u8"), .headers_out = &headers, .status_out = &status, .timeout = PhaseTimeout::seconds(1)});
    late.release();
    EXPECT_EQ(body, "");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(headers, "");
}

// Only /b is left waiting: the others' answers come at once, so that the settings they
// leave in the object are all they show.
TEST(WebRequestObject, HeldObjectKeepsItsSettings) {
    LateAnswer late;
    RawServer server([&](const std::string& request) -> std::optional<std::string> {
        if (request.starts_with("GET /b ")) return late();
        return http_response(200, "at once");
    });
    RequestObject object;
    // The explicit one-second timeout is stored in the held object.
    web_request_object({.url = server.url("/a"), .timeout = PhaseTimeout::seconds(1), .request_object = &object});
    EXPECT_EQ(object.timeout, std::chrono::seconds(1));
    // keep_object_setting leaves object.timeout at one second, so the held /b request must give up
    // after that second.
    const Bytes kept = web_request_object(
        {.url = server.url("/b"), .timeout = PhaseTimeout::keep_object_setting(), .request_object = &object});
    late.release();
    EXPECT_EQ(kept, "");  // the held second, not the object's defaults
    // An explicit value replaces the stored one again.
    web_request_object({.url = server.url("/c"), .timeout = PhaseTimeout::seconds(3), .request_object = &object});
    EXPECT_EQ(object.timeout, std::chrono::seconds(3));
}

}  // namespace
}  // namespace strevo
