// What a probe, and a look at the media, should find at each kind of address the demo site
// lists.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "demo_site.h"
#include "media.h"

namespace strevo::test {

inline int port_in(const std::string& address) {
    const size_t host = address.find("://");
    if (host == std::string::npos) return 0;
    const size_t path = address.find('/', host + 3);
    const size_t colon = address.rfind(':', path);
    return colon > host ? std::atoi(address.c_str() + colon + 1) : 0;
}

// Alive: a good playlist, Flash video that answers HEAD, a plain stream, slow or not, on a
// port that answers, and the relay's channels (a probe the full relay turned away is taken
// again alone); also every address whose media tell more (see demo_stream_media). Dead: an
// error page, a refused or silent port, the silent host, rtsp, and IPv6 where the machine
// has no IPv6 loopback.
inline bool demo_stream_alive(const std::string& address, const demo::DemoSite& site) {
    if (!address.starts_with("http://")) return false;
    if (address.find("[::1]") != std::string::npos && !site.serves_ipv6()) return false;
    const demo::StreamHosts& hosts = site.stream_hosts();
    const int port = port_in(address);
    if (port != hosts.port && !(hosts.relay_port > 0 && port == hosts.relay_port)) return false;
    for (const char* path :
         {"/live/", "/flv/", "/ts/", "/multi/", "/expired/", "/overloaded/", "/offline/"}) {
        if (address.find(path) != std::string::npos) return true;
    }
    return false;
}

// What a look at the media behind an address finds.
enum class DemoMedia {
    plays,           // media, as fast as they are stated to be
    http_404,        // the segment answers 404: its signed link has expired
    not_media,       // a web page (200, text/html) where Flash video should be
    below_bit_rate,  // the segments arrive at a quarter of the rate the master states
};

struct ExpectedMedia {
    DemoMedia outcome = DemoMedia::plays;
    demo::Resolution picture;    // as shown, of what arrives; none where no picture does
    std::int64_t bandwidth = 0;  // bits a second, stated for what is read; 0: none stated
};

// The variant a player takes from the demo's master playlists: the highest BANDWIDTH.
inline demo::ProgrammeFacts best_variant() {
    demo::ProgrammeFacts best = demo::facts(demo::programmes.front());
    for (const demo::Programme programme : demo::programmes) {
        if (demo::facts(programme).bandwidth > best.bandwidth) best = demo::facts(programme);
    }
    return best;
}

// For an address that demo_stream_alive calls alive: a master playlist is read at its best
// variant; the live playlists play the smallest picture, the endless Flash video and TS
// streams the largest, more than half a megabyte of it at once.
inline ExpectedMedia demo_stream_media(const std::string& address) {
    const auto has = [&](const char* path) { return address.find(path) != std::string::npos; };
    const demo::ProgrammeFacts best = best_variant();
    if (has("/multi/")) return {DemoMedia::plays, best.picture, best.bandwidth};
    if (has("/overloaded/")) return {DemoMedia::below_bit_rate, best.picture, best.bandwidth};
    if (has("/expired/")) return {DemoMedia::http_404, {}, 0};
    if (has("/offline/")) return {DemoMedia::not_media, {}, 0};
    if (has("/live/"))
        return {DemoMedia::plays, demo::facts(demo::live_playlist_programme).picture};
    return {DemoMedia::plays, demo::facts(demo::endless_programme).picture};
}

}  // namespace strevo::test
