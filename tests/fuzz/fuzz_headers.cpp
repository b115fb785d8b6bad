// Header and cookie texts and the parts of an address, as a server or a caller may give them.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <optional>

#include "fuzz_checks.h"
#include "net/headers.h"
#include "net/request_texts.h"
#include "net/url.h"

using namespace strevo;
using fuzz::require;

// The input splits into a cookie jar and fresh cookies of at most 256 bytes each, a header name of
// at most 16 bytes, and the rest as the header text. The calls whose results go unchecked only
// have to return without a sanitizer finding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    std::string cookies = in.ConsumeRandomLengthString(256);
    std::string fresh = in.ConsumeRandomLengthString(256);
    const std::string name = in.ConsumeRandomLengthString(16);
    const std::string text = in.ConsumeRemainingBytesAsString();

    const std::string normalized = normalize_header_names(text);
    // Each line of the normalized text, cut at CR LF, must still hold a colon, so normalizing
    // leaves no line without one.
    for (const auto& line : split_text(normalized, "\r\n")) {
        require(line.find(':') != std::string::npos, "lines without a colon are dropped");
    }
    header_name(text);
    header_value(text);
    has_header(text, name);
    cookies_from_headers(split_text(text, "\r\n"));
    cookie_name(text);

    const std::string merged = merge_cookies(cookies, fresh);
    // The merged pairs are cut at "; ". Once sorted, equal pairs would sit side by side, so
    // adjacent_find finding none means no pair appears twice.
    std::vector<std::string> pairs = split_text(merged, "; ");
    for (const auto& pair : pairs) require(!pair.ends_with("=deleted"), "deleted cookies vanish");
    std::sort(pairs.begin(), pairs.end());
    require(std::adjacent_find(pairs.begin(), pairs.end()) == pairs.end(), "merged cookies are kept once");

    // With value_or(0), an address without a port passes the range check. Only a port that was
    // read must lie in 0 to 65535, and the path may never be empty.
    if (const std::optional<UrlParts> parts = read_url(text))
        require(parts->port.value_or(0) >= 0 && parts->port.value_or(0) <= 65535 && !parts->path.empty(),
                "a read address has a port in range and a path");
    referer_line(text);
    return 0;
}
