#include "search/media_step.h"

#include <algorithm>
#include <utility>

#include "net/url.h"
#include "text/code_page.h"
#include "text/split.h"
#include "text/text_search.h"

namespace strevo {
namespace {

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// A player fills its buffer in about the first second; the pace after it is the one it plays at.
constexpr microseconds buffer_fill = std::chrono::seconds(1);
// While a video's first parameter set has not come, a read goes on this many times its bytes.
constexpr std::uint64_t awaiting_picture_share = 4;
// AES-128 in CBC mode: whole blocks of 16 bytes.
constexpr std::uint64_t cipher_block = 16;

// An init section is fetched with a playlist's bounds and kept whole: the reader wants its
// boxes before the segment's.
Transfer init_section_fetch(const std::string& url, const ProbeLimits& limits) {
    Transfer transfer = new_probe_transfer(url, "http,https", limits);
    transfer.body_complete = [](std::string_view body) { return body.size() > playlist_cap; };
    return transfer;
}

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

// How long the read took from its first byte to its end. A read that ended at its time from
// the first byte ended there, not at its last byte: a burst and then nothing is not fast. One
// that ended with the body, or with the bytes it wanted, ended at its last byte.
microseconds read_span(const TransferResult& result, bool read_enough) {
    if (!result.first_byte_after) return microseconds(0);
    if (result.ended_by != EngineEnd::on_purpose || read_enough) return result.body_span;
    const microseconds to_end = duration_cast<microseconds>(result.took) - *result.first_byte_after;
    return std::max(result.body_span, to_end);
}

std::int64_t speed_of(const TransferResult& result, bool read_enough) {
    const auto span = std::max(read_span(result, read_enough), microseconds(milliseconds(1)));
    return static_cast<std::int64_t>(static_cast<double>(result.body_bytes) * 1e6 / static_cast<double>(span.count()));
}

// The value of a header of the final answer, empty without one.
std::string header_of(const std::string& header_block, std::string_view name_with_colon) {
    for (const std::string& line : split_text(header_block, "\r\n")) {
        if (find_text(line, name_with_colon, 1, true) == 1) return trim_text(std::string_view(line).substr(name_with_colon.size()));
    }
    return {};
}

// Whether an answer can be a segment encrypted whole: not a web page (an error page; some
// servers label segments text/plain, so only HTML counts), and whole cipher blocks as far as
// its length is known (the body read to its end, or its stated length).
bool could_be_cipher(const TransferResult& result) {
    if (find_text(header_of(result.header_block, "Content-Type:"), "text/html", 1, true) == 1) return false;
    if (result.ended_by == EngineEnd::none) return result.body_bytes % cipher_block == 0;
    const std::string length = header_of(result.header_block, "Content-Length:");
    if (length.empty() || length.find_first_not_of("0123456789") != std::string::npos || length.size() > 18) return true;
    return std::stoull(length) % cipher_block == 0;
}

// A master's variants, best first: the highest BANDWIDTH, then the larger RESOLUTION, then the
// first. A BANDWIDTH past any real stream is taken as unstated.
std::vector<HlsVariant> variants_best_first(const HlsPlaylist& playlist) {
    std::vector<HlsVariant> variants = playlist.variants;
    for (HlsVariant& variant : variants)
        if (variant.bandwidth > most_believable_bandwidth) variant.bandwidth = 0;
    const auto samples = [](const HlsVariant& variant) {
        return variant.resolution ? std::int64_t{variant.resolution->width} * variant.resolution->height : 0;
    };
    std::stable_sort(variants.begin(), variants.end(), [&](const HlsVariant& a, const HlsVariant& b) {
        return a.bandwidth != b.bandwidth ? a.bandwidth > b.bandwidth : samples(a) > samples(b);
    });
    return variants;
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

// A lower variant that reached no media leaves the best one's outcome: too slow.
void MediaStep::end(MediaOutcome outcome) {
    if (best_outcome_ && !outcome.measure) outcome = *best_outcome_;
    reader_ = MediaReader();  // its buffers are not kept while the walk has yet to come here
    playlist_reader_ = HlsPlaylistReader();
    init_section_ = std::string();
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

void MediaStep::fetch_variant(std::size_t at) {
    variant_at_ = at;
    const std::optional<std::string> next = resolve_reference(master_url_, variants_[at].uri);
    if (!next) return end({.failure = ProbeFailure::not_playlist});
    fetch_playlist(*next, true, {.bandwidth = variants_[at].bandwidth});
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
    if (!playlist.variants.empty() && !from_master) {
        variants_ = variants_best_first(playlist);
        master_url_ = base;
        return fetch_variant(0);
    }
    const std::optional<std::string> segment = live_edge_segment(playlist);
    const std::optional<std::string> media = segment ? resolve_reference(base, *segment) : std::nullopt;
    if (!media) return end({.failure = ProbeFailure::not_playlist, .status = result.status});
    Stated of_media = stated;
    of_media.encrypted = playlist.segments_encrypted;
    if (playlist.map_uri) {
        const std::optional<std::string> init = resolve_reference(base, *playlist.map_uri);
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
    transfer_.send([this, url] { return init_section_fetch(url, limits_); },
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
            first_chunk_at_.reset();
            media_time_at_one_second_ = microseconds(0);
            read_enough_ = false;
            Transfer transfer = new_probe_transfer(url, "http,https,ftp", limits_);
            transfer.read_for = limits_.media_time;
            transfer.consume = [this](std::string_view chunk) {
                reader_.feed(chunk);
                note_chunk();
                const std::uint64_t read = reader_.bytes_fed();
                read_enough_ = read >= limits_.media_bytes &&
                               (!reader_.awaits_picture() || read >= awaiting_picture_share * limits_.media_bytes);
                return read_enough_;
            };
            return with_known_host(std::move(transfer));
        },
        [this, stated](const TransferResult& result) { return judge_media(result, stated).failure != ProbeFailure::none; },
        [this, stated](TransferResult result) { take_media(result, stated); });
}

// The media time brought within the read's first second is its buffer's.
void MediaStep::note_chunk() {
    const TimePoint now = transfer_.engine().pass_time();
    if (!first_chunk_at_) first_chunk_at_ = now;
    if (now - *first_chunk_at_ <= buffer_fill) media_time_at_one_second_ = reader_.media_time().value_or(microseconds(0));
}

std::optional<double> MediaStep::pace_of(const TransferResult& result) const {
    const std::optional<microseconds> media_time = reader_.media_time();
    if (!media_time || media_time->count() <= 0) return std::nullopt;
    const microseconds span = read_span(result, read_enough_);
    if (span > buffer_fill) {
        const auto after_buffer = static_cast<double>((*media_time - media_time_at_one_second_).count());
        return after_buffer / static_cast<double>((span - buffer_fill).count());
    }
    return static_cast<double>(media_time->count()) / static_cast<double>(std::max(span, microseconds(milliseconds(1))).count());
}

// A best variant too slow gives way once to the next lower one the throughput would carry.
void MediaStep::take_media(const TransferResult& result, const Stated& stated) {
    MediaOutcome outcome = judge_media(result, stated);
    if (outcome.failure == ProbeFailure::below_bitrate && !best_outcome_ && outcome.measure) {
        const std::int64_t throughput = outcome.measure->bytes_per_second * 8;
        for (std::size_t at = variant_at_ + 1; at < variants_.size(); ++at) {
            const std::int64_t bandwidth = variants_[at].bandwidth;
            if (bandwidth <= 0 || bandwidth > throughput || bandwidth >= variants_[variant_at_].bandwidth) continue;
            best_outcome_ = outcome;
            return fetch_variant(at);
        }
    }
    end(outcome);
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
    // Encrypted segments are judged by their answer, their length and their speed alone: what
    // they hold is known only to a player with the key.
    const bool recognised = reader_.kind() != MediaKind::not_media && reader_.kind() != MediaKind::undecided;
    if (!recognised && !(stated.encrypted && could_be_cipher(result)))
        return {.failure = ProbeFailure::not_media, .status = result.status};
    const MediaMeasure measure{
        .kind = recognised ? reader_.kind() : MediaKind::undecided,
        .picture = reader_.stream_picture_size(),
        .bytes_per_second = speed_of(result, read_enough_),
        .pace = pace_of(result),
        .first_byte = duration_cast<milliseconds>(result.first_byte_after.value_or(microseconds(0))),
        .bytes = result.body_bytes};
    bool keeps_up = false;
    if (measure.pace) {
        keeps_up = *measure.pace >= 1.0;
    } else {
        const std::int64_t least = stated.bandwidth > 0 ? stated.bandwidth / 8 : unstated_least_bytes_per_second;
        keeps_up = measure.bytes_per_second >= least;
    }
    return {.failure = keeps_up ? ProbeFailure::none : ProbeFailure::below_bitrate, .status = result.status, .measure = measure};
}

}  // namespace strevo
