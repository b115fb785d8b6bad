// What a probe should find at each kind of address the demo site lists.
#pragma once

#include <cstdlib>
#include <string>

#include "demo_site.h"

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
// again alone). Dead: an error page, a refused or silent port, the silent host, rtsp, and
// IPv6 where the machine has no IPv6 loopback.
inline bool demo_stream_alive(const std::string& address, const demo::DemoSite& site) {
    if (!address.starts_with("http://")) return false;
    if (address.find("[::1]") != std::string::npos && !site.serves_ipv6()) return false;
    const demo::StreamHosts& hosts = site.stream_hosts();
    const int port = port_in(address);
    if (port != hosts.port && !(hosts.relay_port > 0 && port == hosts.relay_port)) return false;
    return address.find("/live/") != std::string::npos ||
           address.find("/flv/") != std::string::npos || address.find("/ts/") != std::string::npos;
}

}  // namespace strevo::test
