// The span of a stream's time stamps as they are read: from the earliest to the latest, on a
// clock that wraps (33 bits of 90 kHz in MPEG-TS, 32 bits of milliseconds in FLV). A jump of
// more than ten seconds either way is a discontinuity (a relay that switched its source, a
// programme that starts again), not media time: the stamps after it continue the span from
// the latest one before it. A smaller step back (frames reordered for coding, sound and
// picture apart in one clock) adds no time.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>

namespace strevo {

class TimeStampSpan {
  public:
    TimeStampSpan(std::int64_t ticks_per_second, int wrap_bits)
        : ticks_per_second_(ticks_per_second), wrap_mask_((std::uint64_t{1} << wrap_bits) - 1),
          half_wrap_(std::int64_t{1} << (wrap_bits - 1)) {}

    void add(std::uint64_t stamp) {
        stamp &= wrap_mask_;
        if (any_) {
            std::int64_t delta = static_cast<std::int64_t>((stamp - last_) & wrap_mask_);
            if (delta >= half_wrap_) delta -= 2 * half_wrap_;
            position_ = std::abs(delta) > max_jump_seconds * ticks_per_second_ ? latest_ : position_ + delta;
        }
        any_ = true;
        last_ = stamp;
        earliest_ = std::min(earliest_, position_);
        latest_ = std::max(latest_, position_);
    }

    bool any() const { return any_; }
    std::optional<std::chrono::microseconds> span() const {
        if (!any_) return std::nullopt;
        const std::int64_t ticks = latest_ - earliest_;
        return std::chrono::microseconds(ticks / ticks_per_second_ * 1'000'000 +
                                         ticks % ticks_per_second_ * 1'000'000 / ticks_per_second_);
    }

  private:
    static constexpr std::int64_t max_jump_seconds = 10;

    std::int64_t ticks_per_second_;
    std::uint64_t wrap_mask_;
    std::int64_t half_wrap_;
    bool any_ = false;
    std::uint64_t last_ = 0;
    std::int64_t position_ = 0, earliest_ = 0, latest_ = 0;
};

}  // namespace strevo
