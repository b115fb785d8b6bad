#include "search/media_step.h"

#include <algorithm>

#include "media/hls_playlist.h"
#include "net/url.h"
#include "text/code_page.h"
#include "text/text_search.h"

namespace strevo {
namespace {

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// A playlist is text of a few kilobytes; past this it is not one worth reading.
constexpr size_t playlist_limit = 1 << 20;

bool is_playlist_address(std::string_view address) { return find_text(address, ".m3u") > 0; }

// The playlists on the way to the media are bounded like a HEAD check.
Transfer playlist_fetch(const std::string& url, const ProbeLimits& limits) {
    Transfer transfer = new_probe_transfer(url, "http,https", limits);
    transfer.body_complete = [](std::string_view body) { return body.size() > playlist_limit; };
    return transfer;
}

std::optional<ProbeFailure> answer_failure(const TransferResult& result) {
    if (const TransferFailure failure = classify(result); failure != TransferFailure::none)
        return probe_failure_of(failure);
    if (result.status >= 400) return ProbeFailure::http_status;
    return std::nullopt;
}

// Bytes a second over the read, from its first byte to its last: the link's speed, not the
// time the server took to start answering.
std::int64_t speed_of(const TransferResult& result) {
    const auto span = std::max(result.body_span, microseconds(milliseconds(1)));
    return static_cast<std::int64_t>(static_cast<double>(result.body_bytes) * 1e6 / static_cast<double>(span.count()));
}

}  // namespace

MediaStep::MediaStep(TransferEngine& engine, std::string address, const ProbeLimits& limits)
    : address_(std::move(address)), limits_(limits), transfer_(engine) {}

void MediaStep::start(OnDone on_done) {
    on_done_ = std::move(on_done);
    if (is_playlist_address(address_)) {
        fetch_playlist(address_, false, {});
    } else {
        read_media(address_, {});
    }
}

void MediaStep::end(MediaOutcome outcome) {
    reader_ = MediaReader();  // its buffers are not kept while the walk has yet to come here
    init_section_ = std::string();
    const OnDone on_done = std::move(on_done_);
    on_done(outcome);
}

void MediaStep::fetch_playlist(std::string url, bool from_master, Stated stated) {
    transfer_.send([this, url] { return playlist_fetch(url, limits_); },
                   [](const TransferResult& result) { return answer_failure(result).has_value(); },
                   [this, url, from_master, stated](TransferResult result) {
                       take_playlist(url, result, from_master, stated);
                   });
}

// A master playlist leads to its best variant's media playlist, once; a media playlist to
// its segment near the live edge.
void MediaStep::take_playlist(const std::string& url, const TransferResult& result, bool from_master,
                              const Stated& stated) {
    if (const std::optional<ProbeFailure> failure = answer_failure(result)) {
        return end({.failure = *failure, .status = result.status});
    }
    const HlsPlaylist playlist = read_hls_playlist(as_text(result.body));
    if (!playlist.is_playlist) return end({.failure = ProbeFailure::not_playlist, .status = result.status});
    if (const HlsVariant* variant = best_variant(playlist); variant != nullptr && !from_master) {
        const std::optional<std::string> next = resolve_reference(url, variant->uri);
        if (!next) return end({.failure = ProbeFailure::not_playlist, .status = result.status});
        return fetch_playlist(*next, true, {.bandwidth = variant->bandwidth, .resolution = variant->resolution});
    }
    const std::optional<std::string> segment = live_edge_segment(playlist);
    const std::optional<std::string> media = segment ? resolve_reference(url, *segment) : std::nullopt;
    if (!media) return end({.failure = ProbeFailure::not_playlist, .status = result.status});
    Stated of_media = stated;
    of_media.encrypted = playlist.segments_encrypted;
    if (playlist.map_uri) {
        const std::optional<std::string> init = resolve_reference(url, *playlist.map_uri);
        if (!init) return end({.failure = ProbeFailure::not_playlist, .status = result.status});
        return fetch_init_section(*init, *media, of_media);
    }
    read_media(*media, of_media);
}

// A segment of fragmented MP4 is read after its init section, as a player reads it: the
// section holds the tracks, their timescales and the picture's parameter sets. It is a few
// kilobytes, fetched with a playlist's bounds; a player without it plays nothing. The
// segment still says itself what it is.
void MediaStep::fetch_init_section(std::string url, std::string media, Stated stated) {
    transfer_.send([this, url] { return playlist_fetch(url, limits_); },
                   [](const TransferResult& result) { return answer_failure(result).has_value(); },
                   [this, media, stated](TransferResult result) {
                       if (const std::optional<ProbeFailure> failure = answer_failure(result)) {
                           return end({.failure = *failure, .status = result.status});
                       }
                       init_section_ = std::move(result.body);
                       read_media(media, stated);
                   });
}

void MediaStep::read_media(std::string url, Stated stated) {
    transfer_.send(
        [this, url] {
            reader_ = MediaReader();  // a try again reads afresh
            reader_.feed_init_section(init_section_);
            Transfer transfer = new_probe_transfer(url, "http,https,ftp", limits_);
            transfer.read_for = limits_.media_time;
            transfer.consume = [this](std::string_view chunk) {
                reader_.feed(chunk);
                return reader_.bytes_fed() >= limits_.media_bytes;
            };
            return transfer;
        },
        [this, stated](const TransferResult& result) { return judge_media(result, stated).failure != ProbeFailure::none; },
        [this, stated](TransferResult result) { end(judge_media(result, stated)); });
}

MediaOutcome MediaStep::judge_media(const TransferResult& result, const Stated& stated) {
    if (const std::optional<ProbeFailure> failure = answer_failure(result)) {
        return {.failure = *failure, .status = result.status};
    }
    reader_.finish();
    // Encrypted segments are judged by their answer and their speed alone: what they hold
    // is known only to a player with the key.
    const bool recognised = reader_.kind() != MediaKind::not_media && reader_.kind() != MediaKind::undecided;
    if (!recognised && !stated.encrypted) return {.failure = ProbeFailure::not_media, .status = result.status};
    MediaMeasure measure{.kind = recognised ? reader_.kind() : MediaKind::undecided,
                         .picture = reader_.stream_picture_size(),
                         .bytes_per_second = speed_of(result),
                         .first_byte = duration_cast<milliseconds>(result.first_byte_after.value_or(microseconds(0))),
                         .bytes = result.body_bytes};
    if (!measure.picture) measure.picture = reader_.metadata_picture_size();
    if (!measure.picture) measure.picture = stated.resolution;
    const std::int64_t least = stated.bandwidth > 0 ? stated.bandwidth / 8 : unstated_least_bytes_per_second;
    return {.failure = measure.bytes_per_second < least ? ProbeFailure::below_bitrate : ProbeFailure::none,
            .status = result.status,
            .measure = measure};
}

}  // namespace strevo
