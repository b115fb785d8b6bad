// Small file and port helpers shared by the tests.
#pragma once

#include "support/read_file.h"
#include "support/test_servers.h"

namespace strevo::test {

// A loopback port that nothing listens on: connections to it are refused.
inline int refused_port() {
    RawServer closed([](const std::string&) { return std::string(); });
    return closed.port();
}

}  // namespace strevo::test
