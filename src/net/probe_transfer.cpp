/*
 * Builds a probe transfer that follows redirects only within the same protocols and is bounded by
 * the probe's connect and whole times.
 */
#include "net/probe_transfer.h"

#include <string>

namespace strevo {

Transfer new_probe_transfer(std::string_view url, const char* protocols, const ProbeLimits& limits) {
    Transfer transfer = new_transfer(std::string(url));
    CURL* h = transfer.handle.get();
    // A transfer without a handle comes back without options.
    if (h == nullptr) return transfer;
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    transfer.connect_timeout = limits.connect;
    transfer.deadline = limits.whole;
    return transfer;
}

}  // namespace strevo
