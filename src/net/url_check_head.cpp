#include "net/url_check_head.h"

#include <string>

#include "net/transfer_engine.h"

namespace strevo {

Transfer prepare_head_check(std::string_view url) {
    Transfer transfer = new_transfer(std::string(url));
    CURL* h = transfer.handle.get();
    if (h == nullptr) return transfer;
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, 5'000L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, 10'000L);
    return transfer;
}

bool head_check_passed(const TransferResult& result) {
    return result.succeeded() && result.status == 200;
}

bool url_check_head(std::string_view url) {
    if (url.empty()) return false;
    return head_check_passed(run_transfer(prepare_head_check(url)));
}

}  // namespace strevo
