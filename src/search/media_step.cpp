#include "search/media_step.h"

#include <algorithm>
#include <utility>

#include "media/hls_playlist.h"
#include "net/url.h"
#include "text/text_search.h"

namespace strevo {
namespace {

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;


// The playlists on the way to the media are bounded like a HEAD check, and read as they
// arrive: only what the reader keeps of them stays, never the text.
Transfer playlist_fetch(const std::string& url, const ProbeLimits& limits, HlsPlaylistReader& reader) {
    Transfer transfer = new_probe_transfer(url, "http,https", limits);
    transfer.consume = [&reader, fed = size_t{0}](std::string_view chunk) mutable {
        reader.feed(chunk);
        fed += chunk.size();
        return fed > playlist_cap || reader.ended();
    };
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

MediaStep::MediaStep(TransferEngine& engine, FoundSource source, const ProbeLimits& limits)
    : source_(std::move(source)), limits_(limits), transfer_(engine) {}

MediaStep::MediaStep(TransferEngine& engine, std::string_view address, const ProbeLimits& limits)
    : MediaStep(engine, read_found_source(address), limits) {}

void MediaStep::start(OnDone on_done) {
    on_done_ = std::move(on_done);
    if (source_.kind == SourceKind::playlist) {
        fetch_playlist(source_.address, false, {});
    } else {
        read_media(source_.address, {});
    }
}

// The found address's host and port were read with it; those of the addresses it leads to
// are the engine's to read.
Transfer MediaStep::with_known_host(Transfer transfer) const {
    if (transfer.url == source_.address) transfer.host = source_.host_and_port;
    return transfer;
}

void MediaStep::end(MediaOutcome outcome) {
    reader_ = MediaReader();  // its buffers are not kept while the walk has yet to come here
    playlist_reader_ = HlsPlaylistReader();
    const OnDone on_done = std::move(on_done_);
    on_done(outcome);
}

void MediaStep::fetch_playlist(std::string url, bool from_master, Stated stated) {
    transfer_.send(
        [this, url] {
            playlist_reader_ = HlsPlaylistReader();  // a try again reads afresh
            return with_known_host(playlist_fetch(url, limits_, playlist_reader_));
        },
        [](const TransferResult& result) { return answer_failure(result).has_value(); },
        [this, url, from_master, stated](TransferResult result) { take_playlist(url, result, from_master, stated); });
}

// A master playlist leads to its best variant's media playlist, once; a media playlist to
// its segment near the live edge.
void MediaStep::take_playlist(const std::string& url, const TransferResult& result, bool from_master,
                              const Stated& stated) {
    if (const std::optional<ProbeFailure> failure = answer_failure(result)) {
        return end({.failure = *failure, .status = result.status});
    }
    // A playlist's references are relative to where it was found: the address that answered,
    // after any redirect (a CDN that sends the request on to its edge).
    const std::string& base = result.answered_url.empty() ? url : result.answered_url;
    const HlsPlaylist playlist = std::exchange(playlist_reader_, HlsPlaylistReader()).finish();
    if (!playlist.is_playlist) return end({.failure = ProbeFailure::not_playlist, .status = result.status});
    if (const HlsVariant* variant = best_variant(playlist); variant != nullptr && !from_master) {
        const std::optional<std::string> next = resolve_reference(base, variant->uri);
        if (!next) return end({.failure = ProbeFailure::not_playlist, .status = result.status});
        return fetch_playlist(*next, true, {.bandwidth = variant->bandwidth, .resolution = variant->resolution});
    }
    const std::optional<std::string> segment = live_edge_segment(playlist);
    const std::optional<std::string> media = segment ? resolve_reference(base, *segment) : std::nullopt;
    if (!media) return end({.failure = ProbeFailure::not_playlist, .status = result.status});
    Stated of_media = stated;
    of_media.encrypted = playlist.segments_encrypted;
    read_media(*media, of_media);
}

void MediaStep::read_media(std::string url, Stated stated) {
    transfer_.send(
        [this, url] {
            reader_ = MediaReader();  // a try again reads afresh
            Transfer transfer = new_probe_transfer(url, "http,https,ftp", limits_);
            transfer.read_for = limits_.media_time;
            transfer.consume = [this](std::string_view chunk) {
                reader_.feed(chunk);
                return reader_.bytes_fed() >= limits_.media_bytes;
            };
            return with_known_host(std::move(transfer));
        },
        [this, stated](const TransferResult& result) { return judge_media(result, stated).failure != ProbeFailure::none; },
        [this, stated](TransferResult result) { end(judge_media(result, stated)); });
}

MediaOutcome MediaStep::judge_media(const TransferResult& result, const Stated& stated) {
    if (const std::optional<ProbeFailure> failure = answer_failure(result)) {
        return {.failure = *failure, .status = result.status};
    }
    // A read that ran out of time before its bytes could tell what they are came too slowly
    // to be anything a player keeps up with: a trickle, not something other than media.
    const bool too_few_in_time =
        reader_.kind() == MediaKind::undecided && result.ended_by == EngineEnd::on_purpose;
    reader_.finish();
    if (too_few_in_time && !stated.encrypted) return {.failure = ProbeFailure::below_bitrate, .status = result.status};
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
