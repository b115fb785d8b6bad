// A search site's address as the user may set it: https, a host and an optional port,
// nothing else; anything else refused with its reason.
#pragma once

#include <string>
#include <string_view>

namespace strevo {

// What is wrong with a search site's address.
enum class SiteProblem { none, control_character, not_https, user_info, path, bad_host, bad_port };

// The address as a run uses it: "https://" + host + optional ":port", where the host is a
// name, an IPv4 address or an IPv6 address in brackets. One trailing "/" is dropped. Empty,
// with the problem, for anything else: a control character, another scheme, user info, a
// path, a query, a fragment, a bad host or port.
struct SiteCheck {
    std::string address;
    SiteProblem problem = SiteProblem::none;
};
SiteCheck check_site_address(std::string_view address);

}  // namespace strevo
