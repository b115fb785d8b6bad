// A transfer as the program describes it to libcurl, and what it delivered: the handles'
// RAII owners, the settings every transfer shares, and the result every request function
// reads its answer from.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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

// The most a response's header block may hold: far above any real one.
inline constexpr size_t header_limit = size_t{256} << 10;

// One transfer, ready to run: a configured easy handle, the header lists it points at, and
// the rules for when to stop reading. Its time limits are kept by the engine, on the
// engine's clock; libcurl is given none.
struct Transfer {
    CurlEasy handle;  // null when libcurl could not give one: the transfer fails at once
    std::string url;
    HeaderList headers;
    HeaderList proxy_headers;

    // Optional early ends, which count as success: once the body read so far settles the
    // answer, as soon as the final response's headers are complete, or once the body has been
    // read for `read_for` since its first byte.
    std::function<bool(std::string_view body)> body_complete;
    bool stop_after_headers = false;
    // Where the body goes instead of into the result, chunk by chunk as it arrives, for a
    // reader that keeps only what it needs; true once it has read enough (an early end).
    std::function<bool(std::string_view chunk)> consume;
    std::chrono::milliseconds read_for{0};  // zero: no such end

    // Ends that count as failures: no connection within `connect_timeout` (the TLS handshake
    // included); a pause in the answer longer than `pause_timeout`; the whole transfer's
    // deadline, counted from its start; fewer bytes than the least rate. Zero: no such rule.
    std::chrono::milliseconds connect_timeout{0};
    std::chrono::milliseconds pause_timeout{0};
    std::chrono::milliseconds deadline{0};
    MinimumRate minimum_rate;

    // Runs with no other transfer to its host and port: a second try after a crowded one.
    bool alone_on_host = false;
    // Its "host:port" (url.h's host_and_port), when the caller has read it already; else the
    // engine reads it from `url`.
    std::string host;
};

// A new transfer to `url` with the settings every request of the program shares (no
// signals, HTTP/1.1, certificate errors ignored, no proxy from the environment).
Transfer new_transfer(std::string url);

// The process-wide cookie store used by page requests whose caller passes no cookies.
CURLSH* process_cookie_store();

// Why the engine ended a transfer itself, if it did.
enum class EngineEnd {
    none,           // libcurl ended it
    on_purpose,     // an early end its owner asked for: a success
    not_accepted,   // no connection within its connect time-out
    pause,          // a pause in the answer longer than its pause time-out
    past_deadline,  // its deadline passed
    below_rate,     // it delivered less than its least rate
    body_limit,     // its body passed body_limit
    header_limit,   // its header block passed header_limit
};

// What a transfer delivered, and if it failed, why (transfer_failure.h reads it).
struct TransferResult {
    CURLcode code = CURLE_OK;  // libcurl's result; an end by the engine leaves CURLE_OK
    EngineEnd ended_by = EngineEnd::none;
    Bytes body;
    std::string header_block;  // of the last response: status line, header lines, empty line
    long status = 0;           // of the last response; 0 when no status line arrived
    // The address that gave the last response, after every redirect: what the answer's own
    // relative references are relative to. Empty when the transfer never started.
    std::string answered_url;
    bool connected = false;    // the host accepted the connection (and its TLS handshake)
    bool shared_host = false;  // other transfers to its host and port ran meanwhile
    // It failed with a sign that its host had no room for it while others were under way
    // there: its answer may say more about the crowd than about its address.
    bool crowded = false;
    std::chrono::milliseconds took{0};  // from its start to its end
    // The body's timing, on the engine's clock: when its first byte came after the start, and
    // how long from the first byte to the last. None without a body byte.
    std::optional<std::chrono::microseconds> first_byte_after;
    std::chrono::microseconds body_span{0};
    std::uint64_t body_bytes = 0;  // every body byte that arrived

    bool succeeded() const {
        return code == CURLE_OK && (ended_by == EngineEnd::none || ended_by == EngineEnd::on_purpose);
    }
    // Whether a server answered at all (a status line arrived), whatever happened after.
    bool answered() const { return status != 0; }
    // What a server says when it has no room: a busy answer (503, 429).
    bool busy_answer() const { return status == 503 || status == 429; }
};

}  // namespace strevo
