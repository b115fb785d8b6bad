/*
 * Tests web_request and url_check_head against local servers. They check the exact default request
 * text, method, body, header and cookie handling, the process-wide cookie store, redirects,
 * proxying, self-signed HTTPS, and the empty results of refused or stalled connections. Every case
 * shares one cookie store, so only the first-request case clears it before running.
 */
#include "net/web_request.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "net/curl_transfer.h"
#include "net/url_check_head.h"
#include "support/files.h"
#include "support/test_servers.h"

namespace strevo {
namespace {

using test::http_response;
using test::RawServer;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

RawServer::Responder answer(int status, const std::string& body,
                            const std::string& extra_headers = "") {
    // The reply is the same whatever the request says.
    return [=](const std::string&) { return http_response(status, body, extra_headers); };
}

// The cookie store lasts as long as the process, and every case of this program shares it: a
// case about a run's first request starts from an empty store, as a new program does.
void forget_stored_cookies() {
    // A fresh easy handle joined to the shared store, with the cookie engine turned on by an empty
    // COOKIEFILE. COOKIELIST "ALL" then erases every cookie held in memory, which here means the
    // shared store's.
    const CurlEasy handle(curl_easy_init());
    curl_easy_setopt(handle.get(), CURLOPT_SHARE, process_cookie_store());
    curl_easy_setopt(handle.get(), CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(handle.get(), CURLOPT_COOKIELIST, "ALL");
}

TEST(WebRequest, FirstRequestOfARunSendsOnlyTheDefaults) {
    forget_stored_cookies();
    RawServer server(answer(200, "About 7 results"));
    const std::string url = server.url("/iptvsearch/?page=1&s=CCTV");
    std::string headers_out;
    EXPECT_EQ(web_request({.url = url, .headers_out = &headers_out}), "About 7 results");
    ASSERT_EQ(server.requests().size(), 1u);
    // Unlike web_request_object, User-Agent comes directly after Host here.
    EXPECT_EQ(server.requests()[0],
              "GET /iptvsearch/?page=1&s=CCTV HTTP/1.1\r\n"
              "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n"
              "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)\r\n"
              "Accept: */*\r\n"
              "Referer: " + url + "\r\n"
              "Accept-Language: zh-cn\r\n\r\n");
    // Here headers_out starts with the status line and ends with the blank line that closes the
    // header block.
    EXPECT_THAT(headers_out, StartsWith("HTTP/1.1 200 Status\r\n"));
    EXPECT_THAT(headers_out, testing::EndsWith("\r\n\r\n"));
}

TEST(WebRequest, MethodBodyHeadersAndCookies) {
    RawServer server(answer(200, "ok"));
    web_request({.url = server.url("/m"), .method = HttpMethod::get});
    web_request({.url = server.url("/m")});  // GET when no method is chosen
    Bytes body_bytes;
    // body_bytes receives the body that was sent, which is checked below as "a=1".
    web_request({.url = server.url("/p"), .method = HttpMethod::post, .body_text = "a=1", .body_bytes = &body_bytes});
    // A lowercase caller header replaces the default: it goes out as "User-Agent: X" and the
    // Mozilla string is gone.
    web_request({.url = server.url("/u"), .extra_headers = "user-agent: X"});
    std::string cookies = "a=1";
    web_request({.url = server.url("/c"), .cookies = &cookies});
    // A value that already starts with "Cookie: " is sent just like the bare form, without a
    // doubled name.
    std::string raw_cookie = "Cookie: b=2";
    web_request({.url = server.url("/c"), .cookies = &raw_cookie});

    const auto requests = server.requests();
    // The requests arrive in call order, so index i matches the i-th call above.
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_THAT(requests[0], StartsWith("GET /m HTTP/1.1\r\n"));
    EXPECT_THAT(requests[1], StartsWith("GET /m HTTP/1.1\r\n"));
    EXPECT_THAT(requests[2], StartsWith("POST /p HTTP/1.1\r\n"));
    EXPECT_THAT(requests[2], HasSubstr("Accept-Language: zh-cn\r\n"
                                       "Content-Type: application/x-www-form-urlencoded\r\n"));
    EXPECT_THAT(requests[2], testing::EndsWith("\r\n\r\na=1"));
    EXPECT_EQ(body_bytes, "a=1");
    EXPECT_THAT(requests[3], HasSubstr("\r\nUser-Agent: X\r\n"));
    EXPECT_THAT(requests[3], Not(HasSubstr("Mozilla")));
    EXPECT_THAT(requests[4], HasSubstr("Accept-Language: zh-cn\r\nCookie: a=1\r\n"));
    EXPECT_THAT(requests[5], HasSubstr("Accept-Language: zh-cn\r\nCookie: b=2\r\n"));
}

TEST(WebRequest, StoreKeepsCookiesWhenTheCallerPassesNone) {
    RawServer server(answer(200, "ok", "Set-Cookie: store_test=41; path=/\r\n"));
    std::string cookies_out;
    web_request({.url = server.url("/first"), .cookies_out = &cookies_out});
    // cookies_out holds only name=value; the path attribute is dropped.
    EXPECT_EQ(cookies_out, "store_test=41");
    // No cookies are passed, so the store supplies store_test=41 from /first.
    web_request({.url = server.url("/second")});
    std::string own = "mine=1";
    web_request({.url = server.url("/third"), .cookies = &own});
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_THAT(requests[1], HasSubstr("Cookie: store_test=41\r\n"));
    EXPECT_THAT(requests[2], Not(HasSubstr("store_test")));  // passed cookies only
    EXPECT_EQ(own, "store_test=41; mine=1");                // and the answer merged into them
}

TEST(WebRequest, RedirectsFollowedUnlessSwitchedOff) {
    RawServer server([](const std::string& request) -> std::optional<std::string> {
        if (request.starts_with("GET /from ")) {
            return http_response(302, "moved", "Location: /to\r\n");
        }
        return http_response(200, "arrived");
    });
    std::string headers;
    EXPECT_EQ(web_request({.url = server.url("/from"), .headers_out = &headers}), "arrived");
    EXPECT_THAT(headers, StartsWith("HTTP/1.1 200"));  // the last response's block only
    EXPECT_EQ(headers.find("302"), std::string::npos);
    // With redirects switched off, the 302's own body is returned.
    EXPECT_EQ(web_request({.url = server.url("/from"), .no_redirect = true}), "moved");
}

TEST(WebRequest, ThroughAnHttpProxy) {
    RawServer proxy(answer(200, "via proxy"));
    // A plain RawServer stands as the proxy and receives the absolute URL in the request line.
    const std::string proxy_address = "127.0.0.1:" + std::to_string(proxy.port());
    EXPECT_EQ(web_request({.url = "http://stream.example/a?b=1", .proxy = proxy_address}), "via proxy");
    EXPECT_THAT(proxy.requests().at(0), StartsWith("GET http://stream.example/a?b=1 HTTP/1.1\r\n"));
}

TEST(WebRequest, HttpsWithASelfSignedCertificate) {
    test::HttpFixture site(true);
    site.server().Get("/iptvsearch/", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content("page " + request.get_param_value("page"), "text/html");
    });
    site.start();
    // The fixture's certificate is self-signed, so the page comes back only if web_request accepts
    // it. The query parameters reach the handler intact.
    EXPECT_EQ(web_request({.url = site.base() + "/iptvsearch/?page=2&s=x"}), "page 2");
}

TEST(WebRequest, FailuresGiveAnEmptyBodyAndNoHeaders) {
    // Nothing listens on this port, so the connection is refused.
    const int unused_port = test::refused_port();
    std::string headers = "";
    EXPECT_EQ(web_request({.url = "http://127.0.0.1:" + std::to_string(unused_port) + "/",
                           .headers_out = &headers}),
              "");
    EXPECT_EQ(headers, "");
}

TEST(WebRequest, ServerThatNeverAnswersEndsWhenNothingArrivesForAWhile) {
    test::LateAnswer late;
    RawServer silent([&](const std::string&) { return late(); });
    std::string headers;
    const std::string body =
        web_request({.url = silent.url("/"),
                     .headers_out = &headers,
                     .timeouts = {.minimum_rate = {.bytes_per_second = 1024, .over = std::chrono::seconds(1)}}});
    late.release();
    EXPECT_EQ(body, "");
    EXPECT_EQ(headers, "");
}

TEST(UrlCheckHead, YesOnlyForStatus200) {
    RawServer server([](const std::string& request) -> std::optional<std::string> {
        // The status is read from the path digits, so "/404" gives 404. Only HEAD requests get
        // that status; any other method gets 200, so each false result below shows that a HEAD was
        // sent.
        const int status = std::atoi(request.c_str() + request.find('/') + 1);
        if (!request.starts_with("HEAD ")) return http_response(200, "get");
        return "HTTP/1.1 " + std::to_string(status) + " S\r\nContent-Length: 0\r\n\r\n";
    });
    EXPECT_TRUE(url_check_head(server.url("/200")));
    // Other success codes such as 204 and 206 still count as no.
    for (const char* path : {"/204", "/206", "/403", "/404", "/405"}) {
        EXPECT_FALSE(url_check_head(server.url(path))) << path;
    }
    const int unused_port = test::refused_port();
    EXPECT_FALSE(url_check_head("http://127.0.0.1:" + std::to_string(unused_port) + "/200"));
    EXPECT_FALSE(url_check_head(""));
}

}  // namespace
}  // namespace strevo
