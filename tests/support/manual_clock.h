// A clock a test sets: the network engine's time limits come due when the test says so.
#pragma once

#include <chrono>

#include "seams/clock.h"

namespace strevo::test {

class ManualClock : public Clock {
  public:
    TimePoint now() const override { return now_; }
    void advance(std::chrono::milliseconds by) { now_ += by; }

  private:
    TimePoint now_ = std::chrono::steady_clock::now();
};

}  // namespace strevo::test
