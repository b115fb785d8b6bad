#include "search/stream_probe.h"

#include <optional>

#include "net/url_check_head.h"
#include "net/web_request_object.h"
#include "text/text_search.h"

namespace strevo {
namespace {

constexpr std::string_view playlist_mark = "#EXTM3U";
// A playlist answer is decided once the mark or a zero byte was read; past this much it
// is not a playlist worth waiting for (a video stream behind a playlist-like address).
constexpr size_t playlist_read_limit = 1 << 20;

bool playlist_decided(std::string_view body) {
    return find_text(as_text(body), playlist_mark) > 0 || body.find('\0') != std::string_view::npos ||
           body.size() > playlist_read_limit;
}

Transfer prepare_playlist_fetch(std::string_view address, const ProbeLimits& limits) {
    Transfer transfer = prepare_object_request({.url = std::string(address), .body_complete = playlist_decided});
    transfer.connect_timeout = limits.playlist_phase;
    transfer.pause_timeout = limits.playlist_phase;
    return transfer;
}

// Opens the address the way a browser would start to, and stops as soon as the server has
// answered: the headers of an HTTP answer, or the first byte of anything else.
Transfer prepare_plain_open(std::string_view address, const ProbeLimits& limits) {
    Transfer transfer = new_probe_transfer(address, "http,https,ftp", limits);
    transfer.stop_after_headers = true;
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
    if (source_.kind == SourceKind::other && !prepare().handle) {  // no client to test with: let the address through
        on_verdict({.alive = true});
        return;
    }
    transfer_.send([this] { return prepare(); }, [this](const TransferResult& result) { return !judge(result).alive; },
                   [this, on_verdict = std::move(on_verdict)](TransferResult result) { on_verdict(judge(result)); });
}

ProbeVerdict StreamProbe::judge(const TransferResult& result) const {
    const TransferFailure failure = classify(result);
    switch (source_.kind) {
        case SourceKind::playlist: {
            if (failure != TransferFailure::none) return failed(result, probe_failure_of(failure));
            if (find_text(as_text(result.body), playlist_mark) > 0) return passed(result);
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

ProbeVerdict probe_stream(TransferEngine& engine, std::string_view address, const ProbeLimits& limits) {
    std::optional<ProbeVerdict> verdict;
    StreamProbe probe(engine, address, limits);
    probe.start([&](const ProbeVerdict& v) { verdict = v; });
    wait_until([&] { return verdict.has_value(); });
    return verdict.value_or(ProbeVerdict{.failure = ProbeFailure::other});  // none: the loop ended first
}

bool stream_is_valid(std::string_view address) {
    TransferEngine engine;
    return probe_stream(engine, address).alive;
}

}  // namespace strevo
