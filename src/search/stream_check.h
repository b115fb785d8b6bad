// A stream address checked: the probe, and, when the user asked for it, the media step for an
// address the probe let through. One verdict for both.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "search/found_source.h"
#include "search/media_step.h"
#include "search/stream_probe.h"

namespace strevo {

class StreamCheck {
  public:
    using OnVerdict = std::function<void(const ProbeVerdict&)>;

    StreamCheck(TransferEngine& engine, const FoundSource& source, const ProbeLimits& limits, bool measure);
    StreamCheck(const StreamCheck&) = delete;
    StreamCheck& operator=(const StreamCheck&) = delete;

    // The verdict goes to `on_verdict`; a check destroyed before that is cancelled. It may come
    // before start returns, when there is nothing to send.
    void start(OnVerdict on_verdict);

  private:
    StreamProbe probe_;
    std::optional<MediaStep> media_;
};

}  // namespace strevo
