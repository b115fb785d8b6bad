#include "net/web_request_object.h"

#include <algorithm>

#include "net/headers.h"
#include "net/transfer_engine.h"
#include "text/text_search.h"

namespace strevo {
namespace {

// A new object's own time-outs: 60 s to connect, 30 s without a byte.
constexpr std::chrono::milliseconds default_connect{60'000};
constexpr std::chrono::milliseconds default_stall{30'000};

// Request headers as the object keeps them: in the order first set, a later set of the
// same name replacing the value.
class RequestHeaders {
  public:
    // An empty value removes the header; a header without a name is refused.
    void set(const std::string& name, const std::string& value) {
        if (name.empty()) return;
        const auto same = std::find_if(headers_.begin(), headers_.end(), [&](const auto& h) {
            return text_upper(h.first) == text_upper(name);
        });
        if (value.empty()) {
            if (same != headers_.end()) headers_.erase(same);
        } else if (same != headers_.end()) {
            same->second = value;
        } else {
            headers_.emplace_back(name, value);
        }
    }
    // The headers as one header text, CR LF between the lines.
    std::string text() const {
        std::string text;
        for (const auto& [name, value] : headers_)
            text += (text.empty() ? "" : "\r\n") + name + ": " + value;
        return text;
    }

  private:
    std::vector<std::pair<std::string, std::string>> headers_;
};

// The caller's header text, one line at a time; a text without CR LF is one line, and
// "Connection: keep-alive" is the object's own business.
void hand_over_header_text(RequestHeaders& headers, const std::string& header_text) {
    if (header_text.find("\r\n") == std::string::npos) {
        headers.set(header_name(header_text), header_value(header_text));
        return;
    }
    for (const auto& line : split_text(header_text, "\r\n")) {
        if (line.empty()) continue;
        const std::string name = header_name(line);
        const std::string value = header_value(line);
        if (name == "Connection" && value == "keep-alive") continue;
        headers.set(name, value);
    }
}

// What this call changes in the object, which a held object keeps for later calls.
void update_object(RequestObject& object, const ObjectRequest& request) {
    if (request.timeout.value()) object.timeout = request.timeout.value();
    if (!request.proxy.empty()) object.proxy = request.proxy;
    if (request.no_redirect) object.follow_redirects = false;
    if (!request.proxy.empty() && !request.proxy_user.empty()) {
        object.user = request.proxy_user;
        object.password = request.proxy_password;
        object.credential_target = request.credential_target;
    }
}

// Proxy credentials go to the proxy alone, once: libcurl sends them in the request to a
// plain-HTTP proxy and in the CONNECT of a tunnel, never through the tunnel. The phase
// time-outs are the transfer's own: the connection, and any pause in the answer.
void apply_object(Transfer& transfer, const RequestObject& object) {
    CURL* h = transfer.handle.get();
    transfer.connect_timeout = object.timeout.value_or(default_connect);
    transfer.pause_timeout = object.timeout.value_or(default_stall);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, object.follow_redirects ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_PROXY, object.proxy.c_str());
    if (object.user.empty() || object.proxy.empty()) return;
    if (object.credential_target == CredentialTarget::proxy) {
        curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, object.user.c_str());
        curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, object.password.c_str());
        curl_easy_setopt(h, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
    } else {
        curl_easy_setopt(h, CURLOPT_USERNAME, object.user.c_str());
        curl_easy_setopt(h, CURLOPT_PASSWORD, object.password.c_str());
        curl_easy_setopt(h, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
    }
}

// The cookie header: the caller's text without any "Cookie:" it holds (removed in the
// caller's variable too), set even when empty, as the object does.
void set_cookie_header(RequestHeaders& headers, const ObjectRequest& request) {
    if (request.cookies == nullptr) return;
    std::string& cookies = *request.cookies;
    if (!cookies.empty() && has_header(cookies, "Cookie:"))
        cookies = text_replace_pairs(cookies, {{"Cookie:", ""}});
    headers.set("Cookie", cookies);
}

// The body goes with every method that has one, GET included, as the object sends it.
void set_method_and_body(CURL* h, const ObjectRequest& request) {
    const Bytes& body = request.body_bytes.empty() ? request.body_text : request.body_bytes;
    if (request.method == HttpMethod::head) {
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else if (!body.empty()) {
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, body.data());
    }
    if (request.method != HttpMethod::get || !body.empty()) {
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST,
                         std::string(method_verb(request.method)).c_str());
    }
}

// The header lines the object sends, in the order they were set.
std::string object_header_text(const ObjectRequest& request) {
    std::string header_text = request.extra_headers;
    if (request.complete_headers)
        complete_header_text(header_text, request.url, request.method, {.agent_line = true});
    if (request.normalize_headers) header_text = normalize_header_names(header_text);
    RequestHeaders headers;
    set_cookie_header(headers, request);
    hand_over_header_text(headers, header_text);
    return headers.text();
}

// The header lines of the answer without its status line, as the object reports them.
std::string response_header_lines(const TransferResult& result) {
    const size_t first_line_end = result.header_block.find("\r\n");
    if (first_line_end == std::string::npos) return {};
    return result.header_block.substr(first_line_end + 2);
}

void deliver_outputs(const ObjectRequest& request, const TransferResult& result) {
    if (request.headers_out != nullptr) *request.headers_out = response_header_lines(result);
    if (request.status_out != nullptr) *request.status_out = static_cast<int>(result.status);
    deliver_response_cookies(result.header_block, request.cookies, request.cookies_out,
                             request.complete_cookies);
}

}  // namespace

Transfer prepare_object_request(const ObjectRequest& request) {
    RequestObject own_object;
    RequestObject& object =
        request.request_object != nullptr ? *request.request_object : own_object;
    update_object(object, request);

    Transfer transfer = new_transfer(request.url);
    CURL* h = transfer.handle.get();
    if (h == nullptr) return transfer;
    apply_object(transfer, object);
    transfer.deadline = request_deadline;
    transfer.minimum_rate = request_minimum_rate;
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set_method_and_body(h, request);
    const std::string header_text = object_header_text(request);
    for (const auto& line : split_text(header_text, "\r\n")) transfer.headers.append(line);
    leave_out_curl_defaults(transfer.headers, header_text);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, transfer.headers.get());
    transfer.body_complete = request.body_complete;
    return transfer;
}

Bytes object_request_body(TransferResult result) {
    return result.succeeded() ? std::move(result.body) : Bytes();
}

Bytes web_request_object(const ObjectRequest& request) {
    TransferResult result = run_transfer(prepare_object_request(request));
    if (!result.succeeded())
        result = TransferResult{.code = result.code};  // a failed exchange reads as empty
    deliver_outputs(request, result);
    return std::move(result.body);
}

}  // namespace strevo
