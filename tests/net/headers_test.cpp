/*
 * Checks the text helpers behind requests, each on literal inputs with the expected output beside
 * them: header lines are recased and split at their colon, cookies are gathered from response
 * lines and merged into a caller's string, and an address is cut into scheme, host, port and path.
 * The address cases also fix the host-and-port key and which inputs are refused outright.
 */
#include "net/headers.h"

#include <gtest/gtest.h>

#include "net/request_texts.h"
#include "net/url.h"

namespace strevo {
namespace {

// Each dash-separated word is capitalised, lines stay joined by CRLF, and a line with no colon,
// such as a request line, is dropped.
TEST(HeaderTexts, NormalisingCapitalisesNamesAndDropsLinesWithoutAColon) {
    EXPECT_EQ(normalize_header_names("content-type: text/html\r\nx-requested-with: a-b"),
              "Content-Type: text/html\r\nX-Requested-With: a-b");
    EXPECT_EQ(normalize_header_names("GET / HTTP/1.1\r\naccept: */*"), "Accept: */*");
    EXPECT_EQ(normalize_header_names(""), "");
}

// Both sides of the first colon are trimmed; with no colon both parts are empty.
TEST(HeaderTexts, NameAndValueAreTrimmedAroundTheFirstColon) {
    EXPECT_EQ(header_name("Connection :  keep-alive "), "Connection");
    EXPECT_EQ(header_value("Connection :  keep-alive "), "keep-alive");
    EXPECT_EQ(header_name("no colon"), "");
    EXPECT_EQ(header_value("no colon"), "");
}

// The status line is skipped, the header name matches in any case, and attributes after a pair's
// semicolon are dropped.
TEST(Cookies, TakenFromResponseLines) {
    EXPECT_EQ(cookies_from_headers({"HTTP/1.1 200 OK", "Set-Cookie: sid=abc; path=/",
                                    "SET-COOKIE: lang=zh; expires=x", "Set-Cookie: flag=1"}),
              "sid=abc; lang=zh");
}

// Fresh pairs come first and replace old ones of the same name, a value of deleted removes its
// pair, and empty pieces, repeats, padding and stray high bytes before a name are dropped; the
// literal is split so that c does not extend the hex escape.
TEST(Cookies, Merged) {
    struct Case {
        std::string cookies, fresh, expected;
    };
    const Case cases[] = {
        {"a=1; b=2", "b=3; c=4", "b=3; c=4; a=1"},
        {"a=1; b=2", "b=deleted", "a=1"},
        {"a=1;", "", "a=1"},
        {"a=1; a=1", "", "a=1"},
        {"", "", ""},
        {" a=1 ", "\xA1\xA1" "c=3", "c=3; a=1"},
    };
    // Taken by copy, since merge_cookies writes its result into its first argument.
    for (auto c : cases) {
        EXPECT_EQ(merge_cookies(c.cookies, c.fresh), c.expected);
        EXPECT_EQ(c.cookies, c.expected);  // the caller's cookies receive the merge
    }
}

// A missing scheme means http, the scheme is lowercased while the host keeps its case, an empty
// path becomes / and the default port follows the scheme.
TEST(AddressParts, HostPortAndPath) {
    struct Case {
        const char* url;
        const char* scheme;
        const char* host;
        std::optional<int> port;
        const char* path;
    };
    const Case cases[] = {
        {"https://site.example/iptvsearch/?page=1&s=CCTV", "https", "site.example", 443, "/iptvsearch/?page=1&s=CCTV"},
        {"http://site.example/a", "http", "site.example", 80, "/a"},
        {"HTTPS://SITE.EXAMPLE", "https", "SITE.EXAMPLE", 443, "/"},
        {"host.example:8080/a?b=1", "http", "host.example", 8080, "/a?b=1"},
        {"http://h/x", "http", "h", 80, "/x"},  // host also in the scheme's letters
        {"http://tp:81/y/Z", "http", "tp", 81, "/y/Z"},
        // An IPv6 address is cut at its closing bracket, not at its first colon.
        {"https://[::1]:8443/iptvsearch/?page=1", "https", "[::1]", 8443, "/iptvsearch/?page=1"},
        {"http://[::1]/live/1.m3u8", "http", "[::1]", 80, "/live/1.m3u8"},
        {"https://[2409:8087:74F1::21]/x", "https", "[2409:8087:74F1::21]", 443, "/x"},
        {"http://host/a[1].m3u8", "http", "host", 80, "/a[1].m3u8"},  // a bracket in the path only
        {"p2p://abc/1", "p2p", "abc", std::nullopt, "/1"},            // a scheme without a port of its own
        {"http://h:0/x", "http", "h", 0, "/x"},
    };
    // The host counts as an IPv6 literal exactly when it begins with a bracket.
    for (const auto& c : cases) {
        const std::optional<UrlParts> parts = read_url(c.url);
        ASSERT_TRUE(parts) << c.url;
        EXPECT_EQ(parts->scheme, c.scheme) << c.url;
        EXPECT_EQ(parts->host, c.host) << c.url;
        EXPECT_EQ(parts->port, c.port) << c.url;
        EXPECT_EQ(parts->path, c.path) << c.url;
        EXPECT_EQ(parts->host_is_ipv6_literal(), std::string_view(c.host).starts_with('[')) << c.url;
    }
    // The unit of the per-host limits; an address without one stands for itself.
    EXPECT_EQ(host_and_port("http://[::1]/live/1.m3u8"), "[::1]:80");
    // With no port known the whole address is the key; 291 keeps an explicit port of 0.
    EXPECT_EQ(host_and_port("p2p://abc/1"), "p2p://abc/1");
    EXPECT_EQ(host_and_port("http://h:0/x"), "h:0");
    // An unclosed bracket, a space, a port past 65535 and an empty string are each refused.
    for (const char* unreadable : {"http://[2409:8087::1/x", "http://h/a b", "http://h:99999/", ""})
        EXPECT_FALSE(read_url(unreadable)) << unreadable;
    EXPECT_EQ(method_verb(HttpMethod::connect), "CONNECT");
}

}  // namespace
}  // namespace strevo
