/*
 * Chains a probe and an optional media step for one source into a single verdict. The media step
 * runs only when it was built and the probe said alive, and a failed media step turns the verdict
 * dead with its own failure and status.
 */
#include "search/stream_check.h"

#include <chrono>

namespace strevo {

StreamCheck::StreamCheck(TransferEngine& engine, const FoundSource& source, const ProbeLimits& limits, bool measure)
    : probe_(engine, source, limits) {
    if (measure) media_.emplace(engine, source, limits);
}

// The verdict's time is the probe's and the media step's together; the media step adds its
// own measures.
void StreamCheck::start(OnVerdict on_verdict) {
    probe_.start([this, on_verdict = std::move(on_verdict)](const ProbeVerdict& probed) {
        if (!probed.alive || !media_) return on_verdict(probed);
        const auto media_started = std::chrono::steady_clock::now();
        media_->start([probed, on_verdict, media_started](const MediaOutcome& media) {
            ProbeVerdict verdict = probed;
            // took adds the media step's wall time, measured from its start, to the probe's time.
            verdict.took += std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                   media_started);
            verdict.media = media.measure;
            if (media.failure != ProbeFailure::none) {
                verdict.alive = false;
                verdict.failure = media.failure;
                verdict.status = media.status;
            }
            on_verdict(verdict);
        });
    });
}

}  // namespace strevo
