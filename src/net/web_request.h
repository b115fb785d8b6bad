// One complete HTTP or HTTPS exchange, returning the response body as bytes: the page
// fetcher of the search run.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "net/curl_transfer.h"
#include "net/request_texts.h"
#include "text/code_page.h"

namespace strevo {

// How long a page request may take: its connection, the least it must deliver (a site that
// stalls and one that trickles end alike), and the whole request. A page request always ends.
struct PageTimeouts {
    std::chrono::milliseconds connect{30'000};
    MinimumRate minimum_rate = request_minimum_rate;
    std::chrono::milliseconds deadline = request_deadline;
};

class TransferEngine;

// The fourteen settings of a page request, in their traditional order, with their defaults.
// A null pointer is an argument the caller did not pass: for `cookies` that decides whether
// the process-wide cookie store is used (not passed) or the caller's text alone (passed).
struct PageRequest {
    std::string url;  // scheme http:// or https://; http:// when missing
    HttpMethod method = HttpMethod::get;
    std::string body_text;               // body when body_bytes is empty and the verb is not GET
    std::string* cookies = nullptr;      // in and out: receives the merged cookies
    std::string* cookies_out = nullptr;  // cookies the response set
    std::string extra_headers;           // the caller's header lines, CR LF separated
    std::string* headers_out = nullptr;  // raw header block of the last response
    bool no_redirect = false;
    Bytes* body_bytes = nullptr;  // in and out: receives body_text's bytes when empty
    std::string proxy;            // host:port; empty for a direct connection
    bool complete_cookies = true;
    bool complete_headers = true;
    bool normalize_headers = true;
    bool socks_proxy = false;
    // Not one of the traditional settings: the program's bounds on the request.
    PageTimeouts timeouts;
};

// The response body, whatever the status; empty when no connection could be made or the
// body passed body_limit. `headers_out` is left as it was when no response arrived at all.
// Ends within the request's time-outs, and after at most ten redirects.
Bytes web_request(const PageRequest& request);

// The same request on the engine, with everything the transfer delivered: body, header
// block, status, and the cause of a failure.
TransferResult web_request_result(TransferEngine& engine, const PageRequest& request);
TransferResult web_request_result(const PageRequest& request);

}  // namespace strevo
