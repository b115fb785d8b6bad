// An HLS playlist's text: a master playlist's variants or a media playlist's segments. The
// URIs come back as the playlist writes them; resolving them against the playlist's address
// is the caller's.
//
//   const HlsPlaylist playlist = read_hls_playlist(body);
//   if (const HlsVariant* variant = best_variant(playlist)) fetch(variant->uri);
//   else if (auto segment = live_edge_segment(playlist)) fetch(*segment);
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "media/picture_size.h"

namespace strevo {

struct HlsVariant {
    std::string uri;
    std::int64_t bandwidth = 0;  // BANDWIDTH, 0 when missing or not a number
    std::optional<PictureSize> resolution;
};

struct HlsPlaylist {
    bool is_playlist = false;            // starts_as_playlist
    std::vector<HlsVariant> variants;    // #EXT-X-STREAM-INF entries, in order
    std::vector<std::string> segments;   // URIs after #EXTINF, in order
    std::optional<std::string> map_uri;  // the first #EXT-X-MAP's URI (an fMP4 init section)
    // The key in force at the last segment encrypts whole segments (#EXT-X-KEY with METHOD
    // AES-128): their bytes cannot be recognised as media. SAMPLE-AES leaves the container
    // readable, and NONE ends an earlier key.
    bool segments_encrypted = false;
};

// A playlist is text of a few kilobytes; past this much it is not one worth reading or
// waiting for (a video stream behind a playlist's address, say).
inline constexpr std::size_t playlist_cap = 1 << 20;

// Whether the text is a playlist: "#EXTM3U" as its first line, as players require it; a
// playlist that names the tag further down only is not one a player opens. A UTF-8
// byte-order mark, blank lines and blanks before the tag are let pass: editors write the
// one and scripts that build playlists the others, and they hide nothing.
bool starts_as_playlist(std::string_view text);

// Whether enough of an answer has come to tell with starts_as_playlist: its first line
// has ended, or a zero byte or more than the cap came (a playlist holds neither).
bool playlist_start_known(std::string_view body);

// LF or CR LF lines; comments, unknown tags and URIs that no tag announced are passed over.
HlsPlaylist read_hls_playlist(std::string_view text);

// The highest BANDWIDTH, then the larger RESOLUTION (in samples), then the first; nothing
// for a playlist without variants.
const HlsVariant* best_variant(const HlsPlaylist& playlist);

// The segment near the live edge: the third from the end, or the first of fewer.
std::optional<std::string> live_edge_segment(const HlsPlaylist& playlist);

}  // namespace strevo
