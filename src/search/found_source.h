// A stream address found on a result page, read once: what the entry rules, the probe, the
// media step and the network's per-host limits need to know of it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace strevo {

// What the address looks like, by its letters (compared with case): ".m3u" anywhere makes a
// playlist, else ".flv" a Flash video, else any other stream.
enum class SourceKind { playlist, flash_video, other };

struct FoundSource {
    std::string address;        // exactly as the page wrote it
    std::string host;           // libcurl's reading (an IPv6 literal in its brackets); empty when it cannot read it
    std::optional<int> port;    // the scheme's port when none is written; none when unknown
    std::string host_and_port;  // the unit of the per-host limits (url.h's host_and_port)
    bool ipv6 = false;          // of the IPv6 family: its host is an IPv6 literal
    SourceKind kind = SourceKind::other;
    bool is_stream = false;     // it can be a stream's address at all (is_stream_address)

    bool operator==(const FoundSource&) const = default;
};

FoundSource read_found_source(std::string_view address);

// Whether the address can be a stream's address at all: not empty, free of control
// characters, not ending in a space of any kind and not starting with "#". An entry without
// one is skipped, never mended and probed: its address would break the playlist's lines or
// be read as a playlist directive, and a mended one is another address than the site gave.
bool is_stream_address(std::string_view address);

}  // namespace strevo
