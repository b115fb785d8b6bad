// The transfers a stream probe opens an address with, and how long a probe may take: short
// bounds, since a probe only asks whether the address answers at all.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string_view>

#include "net/curl_transfer.h"

namespace strevo {

struct ProbeLimits {
    // A playlist fetch: each phase (the connection, and every pause in the answer).
    std::chrono::milliseconds playlist_phase{1'000};
    // The HEAD check and the plain open: the connection, and the whole transfer.
    std::chrono::milliseconds connect{5'000};
    std::chrono::milliseconds whole{10'000};
    // The media step: how much media is read of an address, and for how long at most once
    // its first byte has come; the playlists on the way to it are bounded like a HEAD check.
    size_t media_bytes = size_t{512} << 10;
    std::chrono::milliseconds media_time{3'000};

    // The longest a probe of an address takes before its verdict, the second try alone aside.
    std::chrono::milliseconds longest_wait() const { return std::max(2 * playlist_phase, whole); }
};

// A transfer to `url` with the connection and whole time of a HEAD check or plain open;
// redirects followed within `protocols` ("http,https").
Transfer new_probe_transfer(std::string_view url, const char* protocols, const ProbeLimits& limits);

}  // namespace strevo
