/*
 * Checks an address with a HEAD request, either at once on an engine of its own or as a transfer
 * to run later.
 */
#include "net/url_check_head.h"

#include <string>

#include "net/probe_transfer.h"
#include "net/transfer_engine.h"

namespace strevo {

Transfer prepare_head_check(std::string_view url, const ProbeLimits& limits) {
    Transfer transfer = new_probe_transfer(url, "http,https", limits);
    // NOBODY makes the request a HEAD; a transfer without a handle is returned unchanged.
    if (transfer.handle) curl_easy_setopt(transfer.handle.get(), CURLOPT_NOBODY, 1L);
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
