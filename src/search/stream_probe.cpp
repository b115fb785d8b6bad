#include "search/stream_probe.h"

#include "net/probe_transfer.h"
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
    return find_text(as_text(body), playlist_mark) > 0 ||
           body.find('\0') != std::string_view::npos || body.size() > playlist_read_limit;
}

Transfer prepare_playlist_fetch(std::string_view address) {
    return prepare_object_request({.url = std::string(address),
                                   .timeout = PhaseTimeout::seconds(1),
                                   .body_complete = playlist_decided});
}

// Opens the address the way a browser would start to, and stops as soon as the server has
// answered: the headers of an HTTP answer, or the first byte of anything else.
Transfer prepare_plain_open(std::string_view address) {
    Transfer transfer = new_probe_transfer(address, "http,https,ftp");
    transfer.stop_after_headers = true;
    transfer.body_complete = [](std::string_view) { return true; };
    return transfer;
}

ProbeFailure failure_of(const TransferResult& result) {
    if (result.too_large) return ProbeFailure::too_large;
    if (result.too_slow) return ProbeFailure::too_slow;
    switch (result.code) {
        case CURLE_COULDNT_CONNECT: return ProbeFailure::refused;
        case CURLE_OPERATION_TIMEDOUT: return ProbeFailure::timed_out;
        case CURLE_COULDNT_RESOLVE_HOST: return ProbeFailure::unresolved;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION: return ProbeFailure::tls;
        case CURLE_UNSUPPORTED_PROTOCOL: return ProbeFailure::unsupported_scheme;
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR: return ProbeFailure::closed;
        case CURLE_TOO_MANY_REDIRECTS: return ProbeFailure::too_many_redirects;
        default: return ProbeFailure::other;
    }
}

ProbeVerdict failed(const TransferResult& result, ProbeFailure failure) {
    return {.alive = false, .failure = failure, .status = result.status, .took = result.took};
}

ProbeVerdict passed(const TransferResult& result) {
    return {.alive = true, .status = result.status, .took = result.took};
}

}  // namespace

StreamProbe::StreamProbe(TransferEngine& engine, std::string_view address, Kind kind)
    : engine_(&engine), address_(address), kind_(kind) {}

StreamProbe StreamProbe::start(TransferEngine& engine, std::string_view address) {
    const Kind kind = find_text(address, ".m3u") > 0   ? Kind::playlist
                      : find_text(address, ".flv") > 0 ? Kind::flash_video
                                                        : Kind::plain;
    StreamProbe probe(engine, address, kind);
    Transfer transfer = probe.prepare();
    if (!transfer.handle && kind == Kind::plain) {  // no client to test with: let the address through
        probe.needs_transfer_ = false;
        return probe;
    }
    probe.transfer_ = PendingTransfer(engine, std::move(transfer));
    return probe;
}

Transfer StreamProbe::prepare() const {
    switch (kind_) {
        case Kind::playlist: return prepare_playlist_fetch(address_);
        case Kind::flash_video: return prepare_head_check(address_);
        case Kind::plain: break;
    }
    return prepare_plain_open(address_);
}

ProbeVerdict StreamProbe::verdict() {
    if (!needs_transfer_) return {.alive = true};
    if (!transfer_.started()) return {.failure = ProbeFailure::other};
    TransferResult result = transfer_.take();
    const bool crowded = result.crowded;
    const ProbeVerdict first = judge(std::move(result));
    if (first.alive || !crowded) return first;

    Transfer again = prepare();
    again.alone_on_host = true;
    return judge(run_transfer(*engine_, std::move(again)));
}

ProbeVerdict StreamProbe::judge(TransferResult result) const {
    switch (kind_) {
        case Kind::playlist: {
            if (!result.succeeded()) return failed(result, failure_of(result));
            if (find_text(as_text(result.body), playlist_mark) > 0) return passed(result);
            return failed(result, result.status >= 400 ? ProbeFailure::http_status : ProbeFailure::not_playlist);
        }
        case Kind::flash_video:
            if (head_check_passed(result)) return passed(result);
            return failed(result, result.succeeded() ? ProbeFailure::http_status : failure_of(result));
        case Kind::plain:
            return result.succeeded() ? passed(result) : failed(result, failure_of(result));
    }
    return failed(result, ProbeFailure::other);
}

bool stream_is_valid(std::string_view address) {
    TransferEngine engine;
    return StreamProbe::start(engine, address).verdict().alive;
}

}  // namespace strevo
