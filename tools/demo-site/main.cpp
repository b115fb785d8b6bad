// strevo-demo-site: a small IPTV search site on loopback, for a first run without internet.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "demo_site.h"
#include "stop_requests.h"

namespace {

// Printed both for --help and for any unknown option, or one whose value is missing.
void usage() {
    std::puts("usage: strevo-demo-site [--port N] [--stream-port N] [--bind ADDRESS] [--tidy]\n"
              "  --port         HTTPS port of the search site (default 8443)\n"
              "  --stream-port  HTTP port of the stream endpoints (default: any free port)\n"
              "  --bind         address of the search site (default 127.0.0.1)\n"
              "  --tidy         only streams that answer at once: none that are slow, silent\n"
              "                 or refused, none on 127.0.0.2 to 127.0.0.4, no relay and no\n"
              "                 silent host");
}

}  // namespace

int main(int argc, char** argv) {
    strevo::demo::SiteOptions options;
    // Lifelike is the default; only --tidy turns it off.
    options.lifelike = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but comes last on the line falls through to usage and exit
        // code 2.
        const bool has_value = i + 1 < argc;
        if (arg == "--port" && has_value) {
            // std::atoi returns 0 for text that is not a number, and the value is not checked
            // here.
            options.port = std::atoi(argv[++i]);
        } else if (arg == "--stream-port" && has_value) {
            options.stream_port = std::atoi(argv[++i]);
        } else if (arg == "--bind" && has_value) {
            options.bind = argv[++i];
        } else if (arg == "--tidy") {
            options.lifelike = false;
        } else {
            usage();
            // --help and -h exit with 0 and anything else with 2, both after usage is printed.
            return arg == "--help" || arg == "-h" ? 0 : 2;
        }
    }

    strevo::demo::StopRequests stop_requests;
    strevo::demo::DemoSite site;
    // Exit code 1 means the site did not start; the message shows only the search site's address
    // and port.
    if (!site.start(options)) {
        std::fprintf(stderr, "strevo-demo-site: cannot listen on %s:%d\n", options.bind.c_str(),
                     options.port);
        return 1;
    }
    const strevo::demo::StreamHosts& streams = site.stream_hosts();
    std::printf("Demo search site at %s (%zu sources), streams at %s and %s\n",
                site.base().c_str(), site.entries().size(), streams.ipv4_base().c_str(),
                streams.ipv6_base().c_str());
    // These lines are printed only without --tidy.
    if (options.lifelike) {
        std::printf("On 127.0.0.1 to 127.0.0.4 and [::1]: port %d answers (under /slow after a "
                    "pause), port %d never answers, port %d refuses\n",
                    streams.port, streams.silent_port, streams.refused_port);
        std::printf("Relay at %s: %d live channels, at most %d requests at once, 503 to any more\n",
                    streams.relay_base().c_str(), strevo::demo::relay_channels,
                    strevo::demo::relay_places);
        std::printf("Silent host at %s: %d addresses that accept the connection and never answer\n",
                    streams.silent_host_base().c_str(), strevo::demo::silent_host_addresses);
    }
    // Flushed so that a program reading stdout through a pipe sees the addresses before main
    // blocks waiting for a stop.
    std::fflush(stdout);

    // main blocks here until stop_requests.wait() returns, then stops the site and exits with 0.
    stop_requests.wait();
    site.stop();
    return 0;
}
