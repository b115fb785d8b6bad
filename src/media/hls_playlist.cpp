/*
 * Reads HLS playlist text line by line into an HlsPlaylist's variants, segments, init-section URI
 * and encryption flag, then picks from it the variant or the segment to fetch.
 * HlsPlaylistReader::feed splits incoming bytes on LF and keeps only the line under way. It hands
 * each whole line to take_line, and finish reads an unterminated last line and hands the result
 * over. take_line decides from the first non-blank line whether the text is a playlist at all,
 * then tracks which tag announced the next URI line. starts_as_playlist and playlist_start_known
 * answer from a body's start alone, without a reader.
 */
#include "media/hls_playlist.h"

#include <algorithm>
#include <charconv>

#include "text/control_characters.h"

namespace strevo {
namespace {

// Only spaces and tabs count as blanks; a text of nothing else gives an empty view.
std::string_view trim_blanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The value of one attribute of an attribute list (NAME=VALUE,...), without its quotes; a
// quoted string runs to its closing quote, commas and all.
std::optional<std::string_view> attribute(std::string_view list, std::string_view wanted) {
    // Each pass reads one NAME=VALUE pair from `at` and leaves `at` just past the comma that ends
    // it. For RESOLUTION in `BANDWIDTH=800000,RESOLUTION=640x360`, the first pass skips "800000"
    // and the second returns "640x360". In `CODECS="avc1,mp4a",BANDWIDTH=1` the quoted value keeps
    // its comma.
    std::size_t at = 0;
    while (at < list.size()) {
        const auto equals = list.find('=', at);
        if (equals == std::string_view::npos) return std::nullopt;
        const auto name = trim_blanks(list.substr(at, equals - at));
        std::string_view value;
        at = equals + 1;
        if (at < list.size() && list[at] == '"') {
            const auto close = list.find('"', at + 1);
            // An unclosed quote takes the rest of the list as the value.
            value = list.substr(at + 1, close == std::string_view::npos ? close : close - at - 1);
            at = close == std::string_view::npos ? list.size() : close + 1;
        } else {
            // With no comma left, find gives npos and substr takes the rest of the list.
            value = trim_blanks(list.substr(at, list.find(',', at) - at));
        }
        if (name == wanted) return value;
        const auto comma = list.find(',', at);
        at = comma == std::string_view::npos ? list.size() : comma + 1;
    }
    return std::nullopt;
}

// A decimal-integer of the attribute list: digits only, within 64 bits.
std::optional<std::int64_t> decimal(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars accepts a leading minus for a signed type, so a negative value is refused here.
    // Overflow shows as an error, and trailing characters show as an end short of the text.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

// A decimal-resolution: WIDTHxHEIGHT.
std::optional<PictureSize> resolution(std::string_view text) {
    const auto cross = text.find_first_of("xX");
    if (cross == std::string_view::npos) return std::nullopt;
    // "1280x720" splits at the first x or X into 1280 and 720; a half that is not a decimal
    // refuses the whole.
    const auto width = decimal(text.substr(0, cross));
    const auto height = decimal(text.substr(cross + 1));
    if (!width || !height) return std::nullopt;
    return plausible_picture_size(*width, *height);
}

HlsVariant variant_of(std::string_view attributes) {
    HlsVariant variant;
    // A missing BANDWIDTH leaves 0, and one that is not a decimal also gives 0, so such variants
    // rank lowest in best_variant.
    if (auto bandwidth = attribute(attributes, "BANDWIDTH"))
        variant.bandwidth = decimal(*bandwidth).value_or(0);
    if (auto size = attribute(attributes, "RESOLUTION")) variant.resolution = resolution(*size);
    return variant;
}

// A line with a control character in it (a CR that ends no line, a NUL) holds no URI.
bool is_uri(std::string_view line) {
    return !has_control_character(line);
}

bool starts_playlist(std::string_view line) {
    constexpr std::string_view tag = "#EXTM3U";
    // The tag must stand alone or be followed by a blank, so "#EXTM3UX" starts no playlist.
    return line.starts_with(tag) &&
           (line.size() == tag.size() || line[tag.size()] == ' ' || line[tag.size()] == '\t');
}

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// The first line that holds more than blanks, without them and without its line end, after
// a UTF-8 byte-order mark; `ended`: a line end follows it.
struct FirstLine {
    std::string_view text;
    bool ended = false;
};
FirstLine first_filled_line(std::string_view text) {
    if (text.starts_with(byte_order_mark)) text.remove_prefix(byte_order_mark.size());
    while (!text.empty()) {
        const auto end = text.find('\n');
        auto line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        // `ended` is true only when an LF follows; without one, more bytes could still extend this
        // line. A text of blank lines only gives an empty, unended line.
        if (!trim_blanks(line).empty()) return {trim_blanks(line), end != std::string_view::npos};
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return {};
}

}  // namespace

bool starts_as_playlist(std::string_view text) { return starts_playlist(first_filled_line(text).text); }

bool playlist_start_known(std::string_view body) {
    // The start is settled once the first filled line has its LF, or once a NUL or more than
    // playlist_cap bytes have come. A body of blank lines only settles nothing.
    return first_filled_line(body).ended || body.find('\0') != std::string_view::npos || body.size() > playlist_cap;
}

void HlsPlaylistReader::feed(std::string_view bytes) {
    if (ended_) return;
    // Bytes before the NUL are still read as usual; everything from it on, in this and later
    // calls, is dropped.
    if (const auto zero = bytes.find('\0'); zero != std::string_view::npos) {
        feed(bytes.substr(0, zero));
        ended_ = true;
        return;
    }
    while (!bytes.empty()) {
        const auto end = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, end);
        // Once a line passes longest_line, its bytes are dropped. The flag keeps later pieces of
        // the same line out, across feed calls, until its LF clears it.
        if (line_.size() + piece.size() > longest_line) {
            line_too_long_ = true;
            line_.clear();
        } else if (!line_too_long_) {
            line_.append(piece);
        }
        // A piece with no LF stays in line_, to be joined with the next call's bytes.
        if (end == std::string_view::npos) return;
        if (!line_too_long_) take_line(line_);
        line_.clear();
        line_too_long_ = false;
        bytes.remove_prefix(end + 1);
    }
}

HlsPlaylist HlsPlaylistReader::finish() {
    if (!line_.empty() && !line_too_long_) take_line(line_);
    line_.clear();
    // A text whose first filled line is not #EXTM3U yields an empty playlist, whatever else it
    // held.
    if (!playlist_.is_playlist) return {};
    return std::move(playlist_);
}

void HlsPlaylistReader::take_line(std::string_view line) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    // lines_taken_ counts blank lines too, so the BOM is stripped only from the very first line of
    // the text.
    if (lines_taken_++ == 0 && line.starts_with(bom)) line.remove_prefix(bom.size());
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = trim_blanks(line);
    if (line.empty()) return;
    // The first non-blank line alone decides is_playlist; once it fails, every later line is
    // ignored.
    if (!started_) {
        started_ = true;
        playlist_.is_playlist = starts_playlist(line);
        return;
    }
    if (!playlist_.is_playlist) return;

    constexpr std::string_view map_tag = "#EXT-X-MAP:";
    constexpr std::string_view key_tag = "#EXT-X-KEY:";
    if (line.starts_with("#EXT-X-STREAM-INF")) {
        announced_ = Announced::variant;
        const auto colon = line.find(':');
        // The attributes follow the first colon; a tag without one gives a variant with no
        // attributes. The new variant_ replaces any earlier one whose URI line never came.
        variant_ = variant_of(colon == std::string_view::npos ? "" : line.substr(colon + 1));
    } else if (line.starts_with("#EXTINF:")) {
        announced_ = Announced::segment;
    } else if (line.starts_with(map_tag)) {
        const auto uri = attribute(line.substr(map_tag.size()), "URI");
        // Only the first usable MAP URI is kept; an empty one, or one with a control character,
        // leaves the slot for a later MAP.
        if (!playlist_.map_uri && uri && !uri->empty() && is_uri(*uri)) playlist_.map_uri = *uri;
    } else if (line.starts_with(key_tag)) {
        // Every KEY line resets the flag: METHOD=AES-128 sets it, while NONE, SAMPLE-AES or a
        // missing METHOD clears it.
        key_encrypts_whole_ = attribute(line.substr(key_tag.size()), "METHOD") == "AES-128";
    } else if (!line.starts_with('#')) {
        if (announced_ == Announced::variant && is_uri(line)) {
            variant_.uri = line;
            playlist_.variants.push_back(std::move(variant_));
            variant_ = {};
        } else if (announced_ == Announced::segment && is_uri(line)) {
            playlist_.segments.emplace_back(line);
            // Set again at each segment, so when reading ends it tells the key in force at the
            // last one.
            playlist_.segments_encrypted = key_encrypts_whole_;
        }
        // Any URI line, taken or not, ends the announcement, so a second URI after one tag is
        // passed over. Comments and unknown tags in between leave the announcement standing.
        announced_ = Announced::none;
    }
}

HlsPlaylist read_hls_playlist(std::string_view text) {
    HlsPlaylistReader reader;
    reader.feed(text);
    return reader.finish();
}

const HlsVariant* best_variant(const HlsPlaylist& playlist) {
    // The product is taken in 64 bits; a variant without RESOLUTION counts 0 samples.
    const auto samples = [](const HlsVariant& variant) {
        return variant.resolution
                   ? std::int64_t{variant.resolution->width} * variant.resolution->height
                   : 0;
    };
    const HlsVariant* best = nullptr;
    for (const auto& variant : playlist.variants) {
        // Strict comparisons keep the earlier of two equal variants. Between 800000 at 640x360 and
        // 800000 at 1280x720 the second wins, and of two identical entries the first stays.
        if (!best || variant.bandwidth > best->bandwidth ||
            (variant.bandwidth == best->bandwidth && samples(variant) > samples(*best)))
            best = &variant;
    }
    return best;
}

std::optional<std::string> live_edge_segment(const HlsPlaylist& playlist) {
    const auto& segments = playlist.segments;
    if (segments.empty()) return std::nullopt;
    // With 5 segments this is index 2; with 1 or 2 it is the first.
    return segments.size() >= 3 ? segments[segments.size() - 3] : segments.front();
}

}  // namespace strevo
