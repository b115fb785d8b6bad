#pragma once

#include <string_view>

#include "net/curl_transfer.h"
#include "net/probe_transfer.h"

namespace strevo {

// Whether the address answers a HEAD request with status 200. Every failure is no; gives up
// after 5 s without a connection and after 10 s in all.
bool url_check_head(std::string_view url);

// The same check as a transfer to run later, within the limits; head_check_passed reads its
// result.
Transfer prepare_head_check(std::string_view url, const ProbeLimits& limits = {});
bool head_check_passed(const TransferResult& result);

}  // namespace strevo
