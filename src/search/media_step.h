// The media step of a stream check: an address that answered is followed to its media, and
// the media is read, recognised and measured, as a player would start to play it.
//
// HLS (an address with ".m3u"): a master playlist leads to its best variant (highest
// BANDWIDTH, then RESOLUTION), whose media playlist is fetched; the segment third from the
// end (the first of fewer) is read, after the playlist's init section (#EXT-X-MAP) where it
// names one. Relative URIs resolve against the address that
// answered with the playlist, after any redirect.
// Anything else: the stream itself is read. At most the limits' media bytes are read (four
// times as many while a TS or FLV video's first parameter set has not come), for at most
// their media time from the first byte.
//
// The media must be MPEG-TS, FLV, MP4 (fragmented or not), Matroska, AAC or MP3. They play if
// they arrive at least as fast as they play by their own clock: the media time received per
// second of waiting, after the read's first second (a burst that fills a player's buffer does
// not hide a stream that then falls behind), or over the whole read when it ends sooner. Media whose time does not
// read are held to the variant's BANDWIDTH (bits a second), or 64 KB a second where none is
// stated. A master's best variant that does not keep up gives way once, as a player switches
// down, to the next lower variant whose BANDWIDTH the measured throughput meets.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "media/hls_playlist.h"
#include "media/media_reader.h"
#include "net/probe_transfer.h"
#include "search/check_transfer.h"
#include "search/found_source.h"
#include "search/verdict.h"

namespace strevo {

// The least speed of media whose time does not read and whose playlist states no bit rate.
inline constexpr std::int64_t unstated_least_bytes_per_second = 64 * 1024;
// A BANDWIDTH above this is past any real stream: taken as unstated.
inline constexpr std::int64_t most_believable_bandwidth = 1'000'000'000;

struct MediaOutcome {
    ProbeFailure failure = ProbeFailure::none;  // none: it plays
    long status = 0;                            // of the request that decided
    std::optional<MediaMeasure> measure;        // when media was read, also when it was too slow
};

class MediaStep {
  public:
    using OnDone = std::function<void(const MediaOutcome&)>;

    MediaStep(TransferEngine& engine, FoundSource source, const ProbeLimits& limits);
    MediaStep(TransferEngine& engine, std::string_view address, const ProbeLimits& limits);
    MediaStep(const MediaStep&) = delete;
    MediaStep& operator=(const MediaStep&) = delete;

    // The outcome goes to `on_done`; a step destroyed before that is cancelled.
    void start(OnDone on_done);

  private:
    // What the playlists said of the media on the way to it.
    struct Stated {
        std::int64_t bandwidth = 0;
        bool encrypted = false;  // the segments are encrypted whole: their bytes tell nothing
    };
    void fetch_playlist(std::string url, bool from_master, Stated stated);
    void fetch_variant(std::size_t at);
    void take_playlist(const std::string& url, const TransferResult& result, bool from_master, const Stated& stated);
    void fetch_init_section(std::string url, std::string media, Stated stated);
    void read_media(std::string url, Stated stated);
    void take_media(const TransferResult& result, const Stated& stated);
    MediaOutcome judge_media(const TransferResult& result, const Stated& stated);
    void note_chunk();
    std::optional<double> pace_of(const TransferResult& result) const;
    void end(MediaOutcome outcome);
    Transfer with_known_host(Transfer transfer) const;

    FoundSource source_;
    ProbeLimits limits_;
    CheckTransfer transfer_;
    MediaReader reader_;
    HlsPlaylistReader playlist_reader_;  // of the playlist under way
    std::string init_section_;  // fed to the reader before the segment
    OnDone on_done_;

    // The media read's timing: when its first byte came, and the media time it had brought
    // by the end of its first second.
    std::optional<TimePoint> first_chunk_at_;
    std::chrono::microseconds media_time_at_one_second_{0};
    bool read_enough_ = false;  // it ended with the bytes it wanted
    // A master's variants, best first, and the one read now; a lower one is tried once.
    std::vector<HlsVariant> variants_;
    std::size_t variant_at_ = 0;
    std::string master_url_;
    std::optional<MediaOutcome> best_outcome_;  // of the best variant, while a lower one is read
};

}  // namespace strevo
