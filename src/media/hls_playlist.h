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

// Reads a playlist as its bytes arrive, in one pass: what it keeps is the playlist read so far
// and the line under way, never the text, so blank lines and comments cost nothing however
// many there are. A line longer than longest_line holds nothing the reader wants and is passed
// over. A zero byte ends the text.
class HlsPlaylistReader {
  public:
    static constexpr std::size_t longest_line = 64 << 10;

    void feed(std::string_view bytes);
    // The text ended: its last line, if it had no line end, is read too.
    HlsPlaylist finish();
    // Whether a zero byte ended the text: nothing after it is read.
    bool ended() const { return ended_; }

  private:
    void take_line(std::string_view line);

    HlsPlaylist playlist_;
    std::string line_;  // the line under way, up to longest_line bytes
    bool line_too_long_ = false;
    bool started_ = false;  // a line that is not blank came (a BOM first passed over)
    bool ended_ = false;
    std::size_t lines_taken_ = 0;
    // What the next URI line is: a variant's, a segment's, or (for none) no one's.
    enum class Announced { none, variant, segment } announced_ = Announced::none;
    HlsVariant variant_;
    bool key_encrypts_whole_ = false;
};

// LF or CR LF lines; comments, unknown tags and URIs that no tag announced are passed over.
HlsPlaylist read_hls_playlist(std::string_view text);

// The highest BANDWIDTH, then the larger RESOLUTION (in samples), then the first; nothing
// for a playlist without variants.
const HlsVariant* best_variant(const HlsPlaylist& playlist);

// The segment near the live edge: the third from the end, or the first of fewer.
std::optional<std::string> live_edge_segment(const HlsPlaylist& playlist);

}  // namespace strevo
