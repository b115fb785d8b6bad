#include "net/probe_transfer.h"

#include <string>

namespace strevo {

Transfer new_probe_transfer(std::string_view url, const char* protocols) {
    Transfer transfer = new_transfer(std::string(url));
    CURL* h = transfer.handle.get();
    if (h == nullptr) return transfer;
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, 5'000L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, 10'000L);
    return transfer;
}

}  // namespace strevo
