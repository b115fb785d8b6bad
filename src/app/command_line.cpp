#include "app/command_line.h"

#include <algorithm>
#include <cctype>

#include "output/user_texts.h"
#include "text/code_page.h"

namespace strevo {
namespace {

constexpr std::string_view scheme = "https://";
constexpr std::string_view site_option = "--site";

bool is_name_character(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.' || c == '_';
}

bool is_ipv6_character(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == ':' || c == '.'; }

bool valid_host(std::string_view host) {
    if (host.empty()) return false;
    if (host.front() == '[') {
        if (host.size() < 4 || host.back() != ']') return false;
        const std::string_view inner = host.substr(1, host.size() - 2);
        return std::all_of(inner.begin(), inner.end(), is_ipv6_character) &&
               std::count(inner.begin(), inner.end(), ':') >= 2;
    }
    return std::all_of(host.begin(), host.end(), is_name_character);
}

bool valid_port(std::string_view port) {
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

StartChoice refused(std::string_view address, std::string_view origin) {
    return {.action = StartAction::refuse,
            .message = user_text(UserText::site_refused,
                                 {{"address", utf8_to_text(address)}, {"origin", origin}})};
}

}  // namespace

std::string site_address(std::string_view address) {
    if (!starts_with_scheme(address)) return {};
    std::string_view authority = address.substr(scheme.size());
    if (authority.ends_with('/')) authority.remove_suffix(1);
    // The port follows the last colon, unless that colon is inside an IPv6 literal.
    const size_t bracket = authority.rfind(']');
    const size_t colon = authority.rfind(':');
    const bool has_port = colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket);
    const std::string_view host = has_port ? authority.substr(0, colon) : authority;
    if (!valid_host(host)) return {};
    if (has_port && !valid_port(authority.substr(colon + 1))) return {};
    return std::string(scheme) + std::string(authority);
}

StartChoice read_command_line(std::span<const std::string> arguments, const StartSettings& settings) {
    std::optional<std::string> option_site;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            return {.action = StartAction::help,
                    .message = user_text(UserText::usage, {{"default_site", settings.built_in_site}})};
        }
        if (argument == "--version") {
            return {.action = StartAction::version,
                    .message = user_text(UserText::version, {{"version", settings.version}})};
        }
        if (argument == site_option) {
            if (i + 1 == arguments.size()) {
                return {.action = StartAction::refuse, .message = user_text(UserText::site_missing)};
            }
            option_site = arguments[++i];
        } else if (argument.starts_with(std::string(site_option) + "=")) {
            option_site = argument.substr(site_option.size() + 1);
        } else {
            return {.action = StartAction::refuse,
                    .message = user_text(UserText::unknown_argument, {{"argument", utf8_to_text(argument)}})};
        }
    }

    if (option_site) {
        const std::string base = site_address(*option_site);
        return base.empty() ? refused(*option_site, site_option) : StartChoice{.search_base = base};
    }
    if (settings.site_variable && !settings.site_variable->empty()) {
        const std::string base = site_address(*settings.site_variable);
        return base.empty() ? refused(*settings.site_variable, "STREVO_SITE") : StartChoice{.search_base = base};
    }
    return {.search_base = std::string(settings.built_in_site)};
}

}  // namespace strevo
