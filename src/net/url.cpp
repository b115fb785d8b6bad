#include "net/url.h"

#include <curl/curl.h>

#include <memory>

namespace strevo {
namespace {

struct UrlCloser {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using Url = std::unique_ptr<CURLU, UrlCloser>;

struct CurlText {
    char* text = nullptr;
    ~CurlText() { curl_free(text); }
};

// Stream addresses use schemes libcurl does not speak (rtsp, udp…), and a playlist may name
// its entries without a scheme.
constexpr unsigned parse_flags = CURLU_NON_SUPPORT_SCHEME | CURLU_GUESS_SCHEME;

Url parsed(std::string_view url) {
    Url parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, std::string(url).c_str(), parse_flags) != CURLUE_OK)
        return nullptr;
    return parsed;
}

std::optional<std::string> part(CURLU* url, CURLUPart which, unsigned flags = 0) {
    CurlText text;
    if (curl_url_get(url, which, &text.text, flags) != CURLUE_OK || text.text == nullptr) return std::nullopt;
    return std::string(text.text);
}

}  // namespace

std::string UrlParts::host_and_port() const {
    return port ? host + ":" + std::to_string(*port) : std::string();
}

std::optional<UrlParts> read_url(std::string_view url) {
    const Url u = parsed(url);
    if (!u) return std::nullopt;
    std::optional<std::string> host = part(u.get(), CURLUPART_HOST);
    if (!host) return std::nullopt;
    UrlParts parts{.scheme = part(u.get(), CURLUPART_SCHEME).value_or("http"), .host = std::move(*host)};
    // libcurl reads the port as a number from 0 to 65535, or the scheme's own.
    if (const std::optional<std::string> port = part(u.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT))
        parts.port = std::stoi(*port);
    parts.path = part(u.get(), CURLUPART_PATH).value_or("/");
    if (const std::optional<std::string> query = part(u.get(), CURLUPART_QUERY)) parts.path += "?" + *query;
    return parts;
}

std::string host_and_port(std::string_view url) { return host_and_port(url, read_url(url)); }

std::string host_and_port(std::string_view url, const std::optional<UrlParts>& parts) {
    const std::string text = parts ? parts->host_and_port() : std::string();
    return text.empty() ? std::string(url) : text;
}

std::optional<std::string> resolve_reference(std::string_view base, std::string_view reference) {
    const Url u = parsed(base);
    if (!u) return std::nullopt;
    // Setting a URL on a handle that holds one resolves it as a relative reference.
    if (curl_url_set(u.get(), CURLUPART_URL, std::string(reference).c_str(), parse_flags) != CURLUE_OK)
        return std::nullopt;
    return part(u.get(), CURLUPART_URL);
}

}  // namespace strevo
