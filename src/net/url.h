// Addresses taken apart and put together, by libcurl's own URL parser: the one place the
// network side reads a URL.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace strevo {

// "host:port" of the address, the unit of the per-host limits (the scheme's port when none
// is written; an IPv6 host in its brackets). The address itself when it cannot be parsed.
std::string host_and_port(std::string_view url);

// A reference (absolute, or relative as a playlist writes its entries) resolved against the
// address of the document that holds it; none when either cannot be parsed.
std::optional<std::string> resolve_reference(std::string_view base, std::string_view reference);

}  // namespace strevo
