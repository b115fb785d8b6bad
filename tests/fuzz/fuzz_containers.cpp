// The MP4, Matroska and MP3 readers over any bytes in any chunking, alone and behind the
// media reader with an init section before the stream.
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_checks.h"
#include "media/media_reader.h"
#include "media/mkv_reader.h"
#include "media/mp3_reader.h"
#include "media/mp4_reader.h"

using namespace strevo;
using fuzz::require;

namespace {

bool plausible(const std::optional<PictureSize>& size) {
    return !size || (size->width >= 1 && size->width <= max_shown_side && size->height >= 1 &&
                     size->height <= max_shown_side);
}

// Feeds the body in pieces of `chunk` bytes, then ends it. The media time never goes back
// as bytes come: what has been counted stays counted.
template <typename Reader>
void read_in_pieces(Reader& reader, std::string_view body, std::size_t chunk) {
    std::optional<std::chrono::microseconds> before;
    for (std::size_t at = 0; at < body.size(); at += chunk) {
        reader.feed(body.substr(at, chunk));
        const auto now = reader.media_time();
        require(!before || (now && *now >= *before), "the media time never goes back");
        require(!now || now->count() >= 0, "the media time is not negative");
        before = now;
    }
    reader.finish();
}

template <typename Reader>
Reader read_whole(std::string_view body) {
    Reader reader;
    reader.feed(body);
    reader.finish();
    return reader;
}

template <typename Reader>
void check_reader(std::string_view body, std::size_t chunk) {
    const Reader whole = read_whole<Reader>(body);
    Reader pieces;
    read_in_pieces(pieces, body, chunk);
    require(whole.media_time() == pieces.media_time(),
            "the media time does not depend on the chunking");
    if constexpr (!std::is_same_v<Reader, Mp3Reader>) {
        require(whole.picture_size() == pieces.picture_size(),
                "the size does not depend on the chunking");
        require(plausible(whole.picture_size()), "sizes are pictures'");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const auto chunk = in.ConsumeIntegralInRange<std::size_t>(1, 400);  // from the input's end
    const auto init_bytes = in.ConsumeIntegralInRange<std::size_t>(0, 2048);
    const std::string body = in.ConsumeRemainingBytesAsString();

    check_reader<Mp4Reader>(body, chunk);
    check_reader<MkvReader>(body, chunk);
    check_reader<Mp3Reader>(body, chunk);

    // The front of the body as an init section, the rest as the stream after it.
    const std::string_view init =
        std::string_view(body).substr(0, std::min(init_bytes, body.size()));
    const std::string_view stream = std::string_view(body).substr(init.size());
    MediaReader whole;
    whole.feed_init_section(init);
    whole.feed(stream);
    whole.finish();
    MediaReader pieces;
    pieces.feed_init_section(init);
    read_in_pieces(pieces, stream, chunk);
    require(whole.kind() != MediaKind::undecided, "a finished stream has a kind");
    require(whole.kind() == pieces.kind(), "the kind does not depend on the chunking");
    require(whole.stream_picture_size() == pieces.stream_picture_size(),
            "the stream's size does not depend on the chunking");
    require(whole.media_time() == pieces.media_time(),
            "the media time does not depend on the chunking");
    require(pieces.bytes_fed() == stream.size(), "the init section is not counted as the stream's");
    MediaReader alone;
    alone.feed(stream);
    alone.finish();
    require(alone.kind() == whole.kind(), "the stream's kind is its own, whatever came before it");
    return 0;
}
