#include "search/stream_probe.h"

#include <string>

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
    Transfer transfer = new_transfer(std::string(address));
    CURL* h = transfer.handle.get();
    if (h == nullptr) return transfer;
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, 5'000L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, 10'000L);
    transfer.stop_after_headers = true;
    transfer.body_complete = [](std::string_view) { return true; };
    return transfer;
}

}  // namespace

StreamProbe StreamProbe::start(std::string_view address) {
    if (find_text(address, ".m3u") > 0)
        return {Kind::playlist, PendingTransfer(prepare_playlist_fetch(address))};
    if (find_text(address, ".flv") > 0)
        return {Kind::flash_video, PendingTransfer(prepare_head_check(address))};
    Transfer open = prepare_plain_open(address);
    if (!open.handle) {  // no client to test with: let the address through
        StreamProbe probe(Kind::plain, PendingTransfer());
        probe.needs_transfer_ = false;
        return probe;
    }
    return {Kind::plain, PendingTransfer(std::move(open))};
}

bool StreamProbe::verdict() {
    if (!needs_transfer_) return true;
    if (!transfer_.started()) return false;
    TransferResult result = transfer_.take();
    switch (kind_) {
        case Kind::playlist:
            return find_text(as_text(object_request_body(std::move(result))), playlist_mark) > 0;
        case Kind::flash_video:
            return head_check_passed(result);
        case Kind::plain:
            return result.succeeded();
    }
    return false;
}

bool stream_is_valid(std::string_view address) {
    return StreamProbe::start(address).verdict();
}

}  // namespace strevo
