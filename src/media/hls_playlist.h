// An HLS playlist's text: a master playlist's variants or a media playlist's segments. The
// URIs come back as the playlist writes them; resolving them against the playlist's address
// is the caller's.
//
//   const HlsPlaylist playlist = read_hls_playlist(body);
//   if (const HlsVariant* variant = best_variant(playlist)) fetch(variant->uri);
//   else if (auto segment = live_edge_segment(playlist)) fetch(*segment);
#pragma once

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
    bool is_playlist = false;            // starts with #EXTM3U (after a BOM or blank lines)
    std::vector<HlsVariant> variants;    // #EXT-X-STREAM-INF entries, in order
    std::vector<std::string> segments;   // URIs after #EXTINF, in order
    std::optional<std::string> map_uri;  // the first #EXT-X-MAP's URI (an fMP4 init section)
    // The key in force at the last segment encrypts whole segments (#EXT-X-KEY with METHOD
    // AES-128): their bytes cannot be recognised as media. SAMPLE-AES leaves the container
    // readable, and NONE ends an earlier key.
    bool segments_encrypted = false;
};

// LF or CR LF lines; comments, unknown tags and URIs that no tag announced are passed over.
HlsPlaylist read_hls_playlist(std::string_view text);

// The highest BANDWIDTH, then the larger RESOLUTION (in samples), then the first; nothing
// for a playlist without variants.
const HlsVariant* best_variant(const HlsPlaylist& playlist);

// The segment near the live edge: the third from the end, or the first of fewer.
std::optional<std::string> live_edge_segment(const HlsPlaylist& playlist);

}  // namespace strevo
