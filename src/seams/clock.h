// Where the network engine reads the time: once per pass over its transfers, from a clock it
// is given. The program gives the steady clock; a test gives a clock it sets, so the test
// makes time pass instead of sleeping.
#pragma once

#include <chrono>

#include "seams/event_loop.h"

namespace strevo {

class Clock {
  public:
    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
};

// std::chrono::steady_clock.
const Clock& steady_clock_source();

}  // namespace strevo
