/*
 * Checks a search site's address piece by piece: control characters, the https scheme, user info,
 * path, query or fragment, then the host and an optional port. On success it returns the address
 * rebuilt with a lower-case scheme and at most one trailing slash dropped.
 */
#include "app/site_address.h"

#include <algorithm>
#include <cctype>

#include "text/control_characters.h"

namespace strevo {
namespace {

constexpr std::string_view scheme = "https://";

bool is_name_character(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.' || c == '_';
}

bool is_ipv6_character(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == ':' || c == '.'; }

bool valid_host(std::string_view host) {
    if (host.empty()) return false;
    if (host.front() == '[') {
        // At least two characters between the brackets, which must be hex digits, colons or dots
        // and contain two or more colons.
        if (host.size() < 4 || host.back() != ']') return false;
        const std::string_view inner = host.substr(1, host.size() - 2);
        return std::all_of(inner.begin(), inner.end(), is_ipv6_character) &&
               std::count(inner.begin(), inner.end(), ':') >= 2;
    }
    return std::all_of(host.begin(), host.end(), is_name_character);
}

bool valid_port(std::string_view port) {
    // At most five digits, so std::stoi cannot overflow; the range check then refuses 0 and
    // anything above 65535.
    if (port.empty() || port.size() > 5) return false;
    if (!std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    const int number = std::stoi(std::string(port));
    return number >= 1 && number <= 65535;
}

bool starts_with_scheme(std::string_view address) {
    if (address.size() < scheme.size()) return false;
    return std::equal(scheme.begin(), scheme.end(), address.begin(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

}  // namespace

SiteCheck check_site_address(std::string_view address) {
    if (std::any_of(address.begin(), address.end(), is_control_character))
        return {.problem = SiteProblem::control_character};
    if (!starts_with_scheme(address)) return {.problem = SiteProblem::not_https};
    std::string_view authority = address.substr(scheme.size());
    if (authority.ends_with('/')) authority.remove_suffix(1);
    if (authority.find('@') != std::string_view::npos) return {.problem = SiteProblem::user_info};
    if (authority.find_first_of("/?#") != std::string_view::npos) return {.problem = SiteProblem::path};
    // The port follows the last colon, unless that colon is inside an IPv6 literal.
    const size_t bracket = authority.rfind(']');
    const size_t colon = authority.rfind(':');
    // Example: in "[::1]:8080" the last colon comes after "]", so the port is "8080"; in "[::1]"
    // it comes before, so there is no port. Without brackets, "a:b" has port "b" and is refused as
    // bad_port.
    const bool has_port = colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket);
    const std::string_view host = has_port ? authority.substr(0, colon) : authority;
    if (!valid_host(host)) return {.problem = SiteProblem::bad_host};
    if (has_port && !valid_port(authority.substr(colon + 1))) return {.problem = SiteProblem::bad_port};
    return {.address = std::string(scheme) + std::string(authority)};
}

}  // namespace strevo
