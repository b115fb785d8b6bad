/*
 * Probes one found source with a transfer chosen by its kind and judges the result into a verdict.
 * prepare builds the transfer (kind-specific setup, then the host), start hands it to
 * CheckTransfer along with a test for a no, and judge serves both that test and the final verdict.
 */
#include "search/stream_probe.h"

#include <optional>

#include "media/hls_playlist.h"
#include "net/url_check_head.h"
#include "net/web_request_object.h"
#include "text/text_search.h"

namespace strevo {
namespace {

Transfer prepare_playlist_fetch(std::string_view address, const ProbeLimits& limits) {
    Transfer transfer = prepare_object_request({.url = std::string(address), .body_complete = playlist_start_known});
    // Connecting and any pause each get the playlist phase limit.
    transfer.connect_timeout = limits.playlist_phase;
    transfer.pause_timeout = limits.playlist_phase;
    return transfer;
}

// Opens the address the way a browser would start to, and stops as soon as the server has
// answered: the headers of an HTTP answer, or the first byte of anything else.
Transfer prepare_plain_open(std::string_view address, const ProbeLimits& limits) {
    Transfer transfer = new_probe_transfer(address, "http,https,ftp", limits);
    transfer.stop_after_headers = true;
    // Any received data counts as a complete body, so a non-HTTP answer ends the transfer at its
    // first byte.
    transfer.body_complete = [](std::string_view) { return true; };
    return transfer;
}

ProbeVerdict failed(const TransferResult& result, ProbeFailure failure) {
    return {.alive = false, .failure = failure, .status = result.status, .took = result.took};
}

ProbeVerdict passed(const TransferResult& result) {
    return {.alive = true, .status = result.status, .took = result.took};
}

}  // namespace

StreamProbe::StreamProbe(TransferEngine& engine, FoundSource source, const ProbeLimits& limits)
    : source_(std::move(source)), limits_(limits), transfer_(engine) {}

StreamProbe::StreamProbe(TransferEngine& engine, std::string_view address, const ProbeLimits& limits)
    : StreamProbe(engine, read_found_source(address), limits) {}

Transfer StreamProbe::prepare() const {
    Transfer transfer = prepare_for_kind();
    transfer.host = source_.host_and_port;
    return transfer;
}

Transfer StreamProbe::prepare_for_kind() const {
    switch (source_.kind) {
        case SourceKind::playlist: return prepare_playlist_fetch(source_.address, limits_);
        case SourceKind::flash_video: return prepare_head_check(source_.address, limits_);
        case SourceKind::other: break;
    }
    return prepare_plain_open(source_.address, limits_);
}

void StreamProbe::start(OnVerdict on_verdict) {
    // For a source of other kind, a transfer without a handle means nothing can be sent, so the
    // verdict is given at once, inside start.
    if (source_.kind == SourceKind::other && !prepare().handle) {  // no client to test with: let the address through
        on_verdict({.alive = true});
        return;
    }
    // A preparer is passed rather than a transfer so that a fresh transfer can be built for the
    // rerun; the second function marks a result as a no through judge.
    transfer_.send([this] { return prepare(); }, [this](const TransferResult& result) { return !judge(result).alive; },
                   [this, on_verdict = std::move(on_verdict)](TransferResult result) { on_verdict(judge(result)); });
}

ProbeVerdict StreamProbe::judge(const TransferResult& result) const {
    const TransferFailure failure = classify(result);
    switch (source_.kind) {
        case SourceKind::playlist: {
            if (failure != TransferFailure::none) return failed(result, probe_failure_of(failure));
            if (starts_as_playlist(as_text(result.body))) return passed(result);
            // A body that does not start as a playlist is http_status at status 400 or more, as
            // for a 404 error page, and not_playlist otherwise, as for a 200 HTML page.
            return failed(result, result.status >= 400 ? ProbeFailure::http_status : ProbeFailure::not_playlist);
        }
        case SourceKind::flash_video:
            if (head_check_passed(result)) return passed(result);
            return failed(result, failure == TransferFailure::none ? ProbeFailure::http_status : probe_failure_of(failure));
        case SourceKind::other:
            return failure == TransferFailure::none ? passed(result) : failed(result, probe_failure_of(failure));
    }
    return failed(result, ProbeFailure::other);
}

}  // namespace strevo
