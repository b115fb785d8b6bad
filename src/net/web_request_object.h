// One HTTP or HTTPS exchange through a request object: per-phase time-outs, a named proxy
// with credentials, headers set one by one, and the status number. The stream probe fetches
// playlists with it.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/curl_transfer.h"
#include "net/request_texts.h"
#include "text/code_page.h"

namespace strevo {

enum class CredentialTarget { server, proxy };

// The time-out of each phase of an object request (the connection, and a pause in the answer).
class PhaseTimeout {
  public:
    // Whatever the request object has: a new object's own defaults, or a held object's last
    // setting.
    static PhaseTimeout keep_object_setting() { return PhaseTimeout(std::nullopt); }
    // 15 seconds.
    static PhaseTimeout standard() { return seconds(15); }
    // Less than one second means the standard time-out.
    static PhaseTimeout seconds(int n) {
        return PhaseTimeout(std::chrono::seconds(n < 1 ? 15 : n));
    }

    const std::optional<std::chrono::milliseconds>& value() const { return value_; }

  private:
    explicit PhaseTimeout(std::optional<std::chrono::milliseconds> value) : value_(value) {}
    std::optional<std::chrono::milliseconds> value_;
};

// A request object a caller may hold across calls; it keeps the settings a call gave it.
struct RequestObject {
    std::optional<std::chrono::milliseconds> timeout;  // each phase; unset: the object's defaults
    std::string proxy;
    std::string user;
    std::string password;
    CredentialTarget credential_target = CredentialTarget::proxy;
    bool follow_redirects = true;
};

// The nineteen settings of an object request, in their traditional order, with their
// defaults. Null pointers are arguments the caller did not pass.
struct ObjectRequest {
    std::string url;
    HttpMethod method = HttpMethod::get;
    std::string body_text;
    std::string* cookies = nullptr;  // in and out: loses every "Cookie:", gets the merge
    std::string* cookies_out = nullptr;
    std::string extra_headers;
    std::string* headers_out = nullptr;  // all response headers
    int* status_out = nullptr;           // the status number, 0 when there is none
    bool no_redirect = false;
    Bytes body_bytes;   // takes precedence over body_text when not empty
    std::string proxy;  // empty: the object's default
    PhaseTimeout timeout = PhaseTimeout::standard();
    std::string proxy_user;
    std::string proxy_password;
    CredentialTarget credential_target = CredentialTarget::proxy;
    RequestObject* request_object = nullptr;
    bool complete_cookies = true;
    bool complete_headers = true;
    bool normalize_headers = true;
    // Not a setting of the object: lets a caller that only needs the start of the answer
    // stop reading once the body read so far decides it.
    std::function<bool(std::string_view body)> body_complete;
};

Bytes web_request_object(const ObjectRequest& request);

// The object request as a transfer to run later, for callers that start many at once; the
// caller's in/out arguments (cookies, headers_out, status_out) are not written. Read the
// body with object_request_body.
Transfer prepare_object_request(const ObjectRequest& request);
// The body a finished object request gives: empty when the exchange failed.
Bytes object_request_body(TransferResult result);

}  // namespace strevo
