/*
 * Builds a libcurl transfer from a PageRequest and runs it on an engine. prepare_page_request
 * takes the caller's header text through normalizing, the choice of agent, completion and the
 * cookie line before splitting it into header lines. It also sets the address, connection, time
 * limits, method and body on the handle. web_request_result then runs the transfer, empties a body
 * that passed its limit, and writes headers and cookies back through the request's out pointers.
 */
#include "net/web_request.h"

#include "net/headers.h"
#include "net/transfer_engine.h"
#include "net/url.h"
#include "text/text_search.h"

namespace strevo {
namespace {

// Without a User-Agent line the default agent is used. The appended CR LF lets a User-Agent on the
// last line be read too, and an empty value falls back on header_value.
std::string agent_for(const std::string& header_text) {
    if (!has_header(header_text, "User-Agent:")) return std::string(default_agent);
    std::string agent = trim_text(text_between(header_text + "\r\n", "User-Agent:", "\r\n"));
    return agent.empty() ? header_value(header_text) : agent;
}

// The address as the connection sees it: https or else http, the host, the port (the
// scheme's own when none is written) and the path with its query. An address that cannot
// be read goes as it is, and libcurl says why it fails.
std::string connection_address(const std::string& url) {
    const std::optional<UrlParts> parts = read_url(url);
    if (!parts) return url;
    const std::string scheme = parts->scheme == "https" ? "https" : "http";
    const int port = parts->scheme == scheme ? parts->port.value_or(0) : scheme == "https" ? 443 : 80;
    return scheme + "://" + parts->host + ":" + std::to_string(port) + parts->path;
}

std::string proxy_address(const PageRequest& request) {
    if (request.proxy.empty()) return {};
    // An empty proxy gives an empty string, which leaves the transfer without a proxy.
    return (request.socks_proxy ? "socks4a://" : "http://") + request.proxy;
}

void set_connection(CURL* h, const PageRequest& request, const std::string& agent) {
    curl_easy_setopt(h, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, request.no_redirect ? 0L : 1L);
    curl_easy_setopt(h, CURLOPT_PROXY, proxy_address(request).c_str());
    if (request.cookies == nullptr) {  // the platform's cookie store is in use
        // COOKIEFILE set to an empty string turns the cookie engine on without reading a file,
        // with cookies kept in the shared store. When the caller passes cookies, neither option is
        // set here and the cookies go out as a header line.
        curl_easy_setopt(h, CURLOPT_SHARE, process_cookie_store());
        curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");
    }
}

// The caller's cookies go last, as a line of their own; a text that says "Cookie:" itself
// is taken as the whole line.
void append_cookie_line(std::string& header_text, const PageRequest& request) {
    const std::string cookies = request.cookies != nullptr ? *request.cookies : std::string();
    if (cookies.empty()) return;
    // Cookies "a=1" add the line "Cookie: a=1". The leading CR LF gives an empty piece when the
    // text was empty, and set_header_lines skips it.
    header_text += find_text(cookies, "Cookie:") > 0 ? "\r\n" + cookies : "\r\nCookie: " + cookies;
}

void set_method_and_body(CURL* h, const PageRequest& request) {
    const HttpMethod method = request.method;
    if (method == HttpMethod::get) {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
        return;
    }
    if (method == HttpMethod::head) {
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
        return;
    }
    Bytes own_bytes;
    Bytes& bytes = request.body_bytes != nullptr ? *request.body_bytes : own_bytes;
    // An empty body buffer is filled from body_text, so a caller that passed body_bytes gets the
    // text's bytes back.
    if (bytes.empty()) bytes = request.body_text;  // the caller's buffer receives them
    // The size goes in before COPYPOSTFIELDS so that libcurl copies that many bytes and not up to
    // a zero byte; because libcurl copies them, own_bytes may end with this call.
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bytes.size()));
    curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, bytes.data());
    if (method != HttpMethod::post)
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, std::string(method_verb(method)).c_str());
}

void set_header_lines(Transfer& transfer, const std::string& header_text) {
    for (const auto& line : split_text(header_text, "\r\n")) {
        if (!line.empty()) transfer.headers.append(line);
    }
    leave_out_curl_defaults(transfer.headers, header_text);
    // libcurl keeps only a pointer to the list, so the list lives in the transfer.
    curl_easy_setopt(transfer.handle.get(), CURLOPT_HTTPHEADER, transfer.headers.get());
}

Transfer prepare_page_request(const PageRequest& request) {
    std::string header_text = request.normalize_headers
                                  ? normalize_header_names(request.extra_headers)
                                  : request.extra_headers;
    // The agent is read from the caller's lines, before completion adds any.
    const std::string agent = agent_for(header_text);
    Transfer transfer = new_transfer(connection_address(request.url));
    CURL* h = transfer.handle.get();
    if (h == nullptr) return transfer;
    set_connection(h, request, agent);
    transfer.connect_timeout = request.timeouts.connect;
    transfer.deadline = request.timeouts.deadline;
    transfer.minimum_rate = request.timeouts.minimum_rate;
    if (request.complete_headers) {
        complete_header_text(header_text, request.url, request.method,
                             {.accept_first_when_empty = true});
    }
    append_cookie_line(header_text, request);
    set_method_and_body(h, request);
    set_header_lines(transfer, header_text);
    return transfer;
}

void deliver_outputs(const PageRequest& request, const TransferResult& result) {
    // headers_out is left alone when no answer came; cookies are passed on either way.
    if (result.answered() && request.headers_out != nullptr)
        *request.headers_out = result.header_block;
    deliver_response_cookies(result.header_block, request.cookies, request.cookies_out,
                             request.complete_cookies);
}

}  // namespace

TransferResult web_request_result(TransferEngine& engine, const PageRequest& request) {
    TransferResult result = run_transfer(engine, prepare_page_request(request));
    if (result.ended_by == EngineEnd::body_limit) result.body.clear();  // past the limit a page counts as failed
    deliver_outputs(request, result);
    return result;
}

TransferResult web_request_result(const PageRequest& request) {
    TransferEngine engine;
    return web_request_result(engine, request);
}

Bytes web_request(const PageRequest& request) {
    return std::move(web_request_result(request).body);
}

}  // namespace strevo
