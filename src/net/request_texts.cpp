#include "net/request_texts.h"

#include <array>

#include "net/headers.h"
#include "text/double_byte.h"
#include "text/text_search.h"

namespace strevo {
namespace {

// The host part of the address, still with its port.
std::string host_and_port(std::string_view url) {
    std::string lowered(url);
    for (size_t i = 0; i < lowered.size(); ++i) {
        if (char_width(lowered, i) == 2) {
            ++i;
        } else if (lowered[i] >= 'A' && lowered[i] <= 'Z') {
            lowered[i] = static_cast<char>(lowered[i] - 'A' + 'a');
        }
    }
    if (!lowered.ends_with('/')) lowered += '/';
    std::string_view scheme = "https://";
    if (!lowered.starts_with(scheme)) {
        scheme = "http://";
        if (find_text(lowered, scheme) < 0) lowered.insert(0, scheme);
    }
    const int scheme_at = find_text(lowered, scheme);
    const int host_at = scheme_at + static_cast<int>(scheme.size());
    const int slash_at = find_text(lowered, "/", host_at);
    return lowered.substr(static_cast<size_t>(host_at - 1),
                          static_cast<size_t>(slash_at - host_at));
}

// Where the port's colon is: after the host, which for an IPv6 address is everything up to
// its closing bracket; npos when there is no port.
size_t port_colon(std::string_view host_and_port) {
    const size_t host_end = host_and_port.starts_with('[') ? host_and_port.find(']') : 0;
    if (host_end == std::string_view::npos) return std::string_view::npos;
    return host_and_port.find(':', host_end);
}

}  // namespace

std::string_view method_verb(HttpMethod method) {
    static constexpr std::array<std::string_view, 8> verbs = {
        "GET", "POST", "HEAD", "PUT", "OPTIONS", "DELETE", "TRACE", "CONNECT"};
    return verbs[static_cast<size_t>(method)];
}

void complete_header_text(std::string& header_text, std::string_view url, HttpMethod method,
                          HeaderCompletion completion) {
    if (completion.accept_first_when_empty && header_text.empty()) header_text = "Accept: */*";
    if (!has_header(header_text, "Accept:")) header_text += accept_line;
    if (!has_header(header_text, "Referer:")) header_text += referer_line(url);
    if (!has_header(header_text, "Accept-Language:")) header_text += accept_language_line;
    if (completion.agent_line && !has_header(header_text, "User-Agent:")) {
        header_text += "\r\nUser-Agent: " + std::string(default_agent);
    }
    if (method == HttpMethod::post && !has_header(header_text, "Content-Type:"))
        header_text += form_type_line;
}

void leave_out_curl_defaults(HeaderList& list, std::string_view header_text) {
    if (!has_header(header_text, "Accept:")) list.append("Accept:");
    if (!has_header(header_text, "Content-Type:")) list.append("Content-Type:");
    list.append("Expect:");
}

bool is_secure_url(std::string_view url) {
    return url.size() >= 8 && find_text(url.substr(0, 8), "https://", 1, true) == 1;
}

std::string url_host(std::string_view url) {
    std::string host = host_and_port(url);
    const size_t colon = port_colon(host);
    if (colon != std::string::npos) host.resize(colon);
    return host;
}

int url_port(std::string_view url) {
    const std::string host = host_and_port(url);
    const size_t colon = port_colon(host);
    if (colon != std::string::npos) return text_to_int(host.substr(colon + 1));
    return find_text(url.substr(0, 5), "https", 1, true) == 1 ? 443 : 80;
}

std::string url_path(std::string_view url) {
    // The host is looked for after the scheme, so a host that also occurs in the scheme's
    // letters ("h", "tp") still gives the right path.
    const size_t scheme_end = url.find("://");
    const int search_from =
        scheme_end == std::string_view::npos ? 1 : static_cast<int>(scheme_end) + 4;
    const int host_at = find_text(url, url_host(url), search_from, true);
    if (host_at < 0) return "/";
    const int slash_at = find_text(url, "/", host_at);
    if (slash_at < 0) return "/";
    return std::string(url.substr(static_cast<size_t>(slash_at - 1)));
}

}  // namespace strevo
