#include "search/found_source.h"

#include <algorithm>
#include <optional>

#include "net/url.h"
#include "text/control_characters.h"
#include "text/text_search.h"

namespace strevo {
namespace {

SourceKind kind_of(std::string_view address) {
    if (find_text(address, ".m3u") > 0) return SourceKind::playlist;
    if (find_text(address, ".flv") > 0) return SourceKind::flash_video;
    return SourceKind::other;
}

}  // namespace

bool is_stream_address(std::string_view address) {
    return !address.empty() && address.front() != '#' && !has_control_character(address) && !ends_in_space(address);
}

FoundSource read_found_source(std::string_view address) {
    const std::optional<UrlParts> parts = read_url(address);
    FoundSource source{.address = std::string(address),
                       .host_and_port = host_and_port(address, parts),
                       .kind = kind_of(address),
                       .is_stream = is_stream_address(address)};
    if (parts) {
        source.host = parts->host;
        source.port = parts->port;
        source.ipv6 = parts->host_is_ipv6_literal();
    } else {
        // An address libcurl cannot read (a space in its path, a bracket left open) is still
        // kept or dropped by its family as the user sees it written: bracketed is IPv6.
        source.ipv6 = find_text(address, "[") > 0;
    }
    return source;
}

}  // namespace strevo
