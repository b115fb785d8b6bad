// The HLS playlist reader over any text.
#include <algorithm>

#include "fuzz_checks.h"
#include "media/hls_playlist.h"

using namespace strevo;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The raw bytes are viewed as the playlist text without a copy, so any length, empty included,
    // reaches the reader.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const HlsPlaylist playlist = read_hls_playlist(text);
    // A text the reader does not take for a playlist must come back with no variants, no segments
    // and no init-section URI.
    if (!playlist.is_playlist)
        require(playlist.variants.empty() && playlist.segments.empty() && !playlist.map_uri,
                "a text that is no playlist has nothing in it");

    // held adds up the lengths of every variant and segment URI. The check treats each as a
    // separate piece of the text, so together they may not exceed its length.
    std::size_t held = 0;
    for (const auto& variant : playlist.variants) {
        require(!variant.uri.empty() && variant.uri.find_first_of("\r\n") == std::string::npos,
                "a variant's URI is one line");
        require(variant.bandwidth >= 0, "bandwidths are not negative");
        held += variant.uri.size();
    }
    for (const auto& segment : playlist.segments) {
        require(!segment.empty() && segment.find_first_of("\r\n") == std::string::npos,
                "a segment's URI is one line");
        held += segment.size();
    }
    require(held <= text.size(), "the URIs are parts of the text");
    if (playlist.map_uri)
        require(!playlist.map_uri->empty() &&
                    playlist.map_uri->find_first_of("\r\n") == std::string::npos,
                "the init section's URI is one line");

    // best_variant must be null exactly when there are no variants, and no variant may outbid it.
    // For example, variants of 800 and 1200 must yield one with 1200.
    const HlsVariant* best = best_variant(playlist);
    require((best == nullptr) == playlist.variants.empty(), "a master playlist has a best variant");
    for (const auto& variant : playlist.variants)
        require(!best || variant.bandwidth <= best->bandwidth, "no variant has more bandwidth");
    // live_edge_segment gives a value exactly when there are segments, and that value must equal
    // one of the segment URIs.
    const auto edge = live_edge_segment(playlist);
    require(edge.has_value() == !playlist.segments.empty(), "a media playlist has a live edge");
    if (edge)
        require(std::find(playlist.segments.begin(), playlist.segments.end(), *edge) !=
                    playlist.segments.end(),
                "the live edge is one of the segments");
    return 0;
}
