// A container read as its bytes come, in pieces of any size: the reader either passes over
// bytes it does not need, or gathers exactly as many as its next step reads. Nothing is kept
// of a stretch passed over, so a reader's memory is bounded by the steps it takes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace strevo {

struct ByteSteps {
    std::string pending;         // the bytes the step reads
    std::size_t wanted = 0;      // how many it reads
    std::uint64_t passing = 0;   // bytes to pass over before the next step
    std::uint64_t position = 0;  // bytes read or passed over

    // Runs over `bytes` until they are used up or `done()`: `passed()` after each stretch
    // passed over, `gathered()` once the step's bytes are all in.
    template <class Done, class Passed, class Gathered>
    void feed(std::string_view bytes, Done done, Passed passed, Gathered gathered) {
        while (!bytes.empty() && !done()) {
            if (passing > 0) {
                const auto passed_over = static_cast<std::size_t>(std::min<std::uint64_t>(passing, bytes.size()));
                passing -= passed_over;
                position += passed_over;
                bytes.remove_prefix(passed_over);
                passed();
                continue;
            }
            const std::size_t take = std::min(wanted - pending.size(), bytes.size());
            pending.append(bytes.substr(0, take));
            position += take;
            bytes.remove_prefix(take);
            if (pending.size() == wanted) gathered();
        }
    }
};

}  // namespace strevo
