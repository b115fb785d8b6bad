// The files of tests/media/fixtures (see the scripts there), built into the test program
// so that it finds them on Linux and under Wine alike.
#pragma once

#include <span>
#include <string_view>

namespace strevo::test {

struct MediaFixture {
    std::string_view name;
    std::string_view bytes;
};

std::span<const MediaFixture> media_fixtures();

// The bytes of one fixture; empty for a name that is none.
inline std::string_view media_fixture(std::string_view name) {
    for (const auto& fixture : media_fixtures())
        if (fixture.name == name) return fixture.bytes;
    return {};
}

}  // namespace strevo::test
