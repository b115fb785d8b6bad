#include "search/stream_check.h"

namespace strevo {

StreamCheck::StreamCheck(TransferEngine& engine, const FoundSource& source, const ProbeLimits& limits, bool measure)
    : probe_(engine, source, limits) {
    if (measure) media_.emplace(engine, source, limits);
}

// The probe's time stays the verdict's time; the media step adds its own measures.
void StreamCheck::start(OnVerdict on_verdict) {
    probe_.start([this, on_verdict = std::move(on_verdict)](const ProbeVerdict& probed) {
        if (!probed.alive || !media_) return on_verdict(probed);
        media_->start([probed, on_verdict](const MediaOutcome& media) {
            ProbeVerdict verdict = probed;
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
