// A transfer as the program describes it to libcurl, and what it delivered: the handles'
// RAII owners, the settings every transfer shares, and the result every request function
// reads its answer from.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "text/code_page.h"

namespace strevo {

struct CurlEasyCloser {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyCloser>;

class HeaderList {
  public:
    HeaderList() = default;
    HeaderList(HeaderList&& other) noexcept : list_(std::exchange(other.list_, nullptr)) {}
    HeaderList& operator=(HeaderList&& other) noexcept {
        std::swap(list_, other.list_);
        return *this;
    }
    ~HeaderList() { curl_slist_free_all(list_); }

    void append(const std::string& line);
    curl_slist* get() const { return list_; }

  private:
    curl_slist* list_ = nullptr;
};

// The largest body a transfer reads: far above any real result page, and a bound on what a
// hostile or broken server can make the program allocate. Past it the transfer fails.
inline constexpr size_t body_limit = size_t{32} << 20;

// Redirects a request follows at most; past them it fails. A site that sends a request
// round in circles is never flooded.
inline constexpr long redirect_limit = 10;

// The least a transfer must deliver: fewer body bytes than `bytes_per_second` a second over
// any stretch of `over` ends it. A server that stalls and one that trickles end alike.
struct MinimumRate {
    long bytes_per_second = 0;  // 0: no rule
    std::chrono::seconds over{30};
};

// The bounds of a request for a page or an object: a minute in all, and at least 1 KB a
// second over any half minute.
inline constexpr std::chrono::milliseconds request_deadline{60'000};
inline constexpr MinimumRate request_minimum_rate{.bytes_per_second = 1024, .over = std::chrono::seconds(30)};

// One transfer, ready to run: a configured easy handle, the header lists it points at, and
// the rules for when to stop reading.
struct Transfer {
    CurlEasy handle;  // null when libcurl could not give one: the transfer fails at once
    std::string url;
    HeaderList headers;
    HeaderList proxy_headers;

    // Optional early ends, which count as success: once the body read so far settles the
    // answer, or as soon as the final response's headers are complete.
    std::function<bool(std::string_view body)> body_complete;
    bool stop_after_headers = false;

    // Ends that count as failures, both reported as too slow: the whole transfer's deadline
    // (counted from its start; zero: none) and the least it must deliver.
    std::chrono::milliseconds deadline{0};
    MinimumRate minimum_rate;

    // Runs with no other transfer to its host and port: a second try after a crowded one.
    bool alone_on_host = false;
};

// A new transfer to `url` with the settings every request of the program shares (no
// signals, HTTP/1.1, certificate errors ignored, no proxy from the environment).
Transfer new_transfer(std::string url);

// The process-wide cookie store used by page requests whose caller passes no cookies.
CURLSH* process_cookie_store();

// What a transfer delivered, and if it failed, why.
struct TransferResult {
    CURLcode code = CURLE_OK;  // libcurl's result; an early end on purpose is CURLE_OK
    bool too_large = false;    // stopped at body_limit
    bool too_slow = false;     // stopped at its deadline or below its minimum rate
    Bytes body;
    std::string header_block;  // of the last response: status line, header lines, empty line
    long status = 0;           // of the last response; 0 when no status line arrived
    bool shared_host = false;  // other transfers to its host and port ran meanwhile
    // It failed with a sign that its host had no room for it while others were under way
    // there: its answer may say more about the crowd than about its address.
    bool crowded = false;
    std::chrono::milliseconds took{0};  // from its start to its end

    bool succeeded() const { return code == CURLE_OK && !too_large && !too_slow; }
    // Whether a server answered at all (a status line arrived), whatever happened after.
    bool answered() const { return status != 0; }
    // The cause of a failure in words: "connection refused", "timed out", …; empty on success.
    std::string describe() const;
    // What a server says when it has no room: a busy answer (503, 429).
    bool busy_answer() const { return status == 503 || status == 429; }
};

}  // namespace strevo
