// The transfer a stream probe opens an address with (the HEAD check and the plain open):
// short bounds, since a probe only asks whether the address answers at all.
#pragma once

#include <string_view>

#include "net/curl_transfer.h"

namespace strevo {

// 5 s to connect and 10 s in all; redirects followed within `protocols` ("http,https").
Transfer new_probe_transfer(std::string_view url, const char* protocols);

}  // namespace strevo
