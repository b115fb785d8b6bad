// Addresses taken apart and put together, by libcurl's own URL parser: the one place the
// network side reads a URL.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace strevo {

// An address as libcurl's parser reads it.
struct UrlParts {
    std::string scheme;  // in small letters; "http" when none is written
    std::string host;    // as written; an IPv6 literal in its brackets ("[::1]")
    std::optional<int> port;  // the scheme's port when none is written; none for a scheme without one
    std::string path;    // from the "/" after the host, with the query

    bool host_is_ipv6_literal() const { return host.starts_with('['); }
    // "host:port", the unit of the per-host limits; empty without a port.
    std::string host_and_port() const;
};

// None when libcurl cannot read the address or it names no host.
std::optional<UrlParts> read_url(std::string_view url);

// "host:port" of the address, the unit of the per-host limits (the scheme's port when none
// is written; an IPv6 host in its brackets). The address itself when it cannot be parsed.
std::string host_and_port(std::string_view url);
// The same of an address read already.
std::string host_and_port(std::string_view url, const std::optional<UrlParts>& parts);

// A reference (absolute, or relative as a playlist writes its entries) resolved against the
// address of the document that holds it; none when either cannot be parsed.
std::optional<std::string> resolve_reference(std::string_view base, std::string_view reference);

}  // namespace strevo
