// The media reader, and the TS, FLV and ADTS readers behind it, over any bytes in any chunking.
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_checks.h"
#include "media/adts_reader.h"
#include "media/flv_reader.h"
#include "media/media_reader.h"
#include "media/ts_reader.h"

using namespace strevo;
using fuzz::require;

namespace {

// An absent size passes. A present one must have width and height each between 1 and
// max_shown_side inclusive.
bool plausible(const std::optional<PictureSize>& size) {
    return !size || (size->width >= 1 && size->width <= max_shown_side && size->height >= 1 &&
                     size->height <= max_shown_side);
}

// Feeds the body in pieces of `chunk` bytes, then ends it.
template <typename Reader>
void read_in_pieces(Reader& reader, std::string_view body, std::size_t chunk) {
    // The last piece may be shorter than chunk. For example, a 1000-byte body at chunk 400 feeds
    // 400, 400 and 200 bytes, then finishes.
    for (std::size_t at = 0; at < body.size(); at += chunk) reader.feed(body.substr(at, chunk));
    reader.finish();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The same body goes once whole and once in pieces to a MediaReader, and every result below
    // must agree between the two.
    FuzzedDataProvider in(data, size);
    // The chunk size is taken from 1 to 400, and the remaining bytes form the body.
    const auto chunk = in.ConsumeIntegralInRange<std::size_t>(1, 400);  // from the input's end
    const std::string body = in.ConsumeRemainingBytesAsString();

    MediaReader whole;
    whole.feed(body);
    whole.finish();
    MediaReader pieces;
    read_in_pieces(pieces, body, chunk);
    // After finish the reader must have settled on a kind, even for an empty or unrecognized body.
    require(whole.kind() != MediaKind::undecided, "a finished body has a kind");
    require(whole.kind() == pieces.kind(), "the kind does not depend on the chunking");
    require(whole.stream_picture_size() == pieces.stream_picture_size(),
            "the stream's size does not depend on the chunking");
    require(whole.metadata_picture_size() == pieces.metadata_picture_size(),
            "the metadata's size does not depend on the chunking");
    // bytes_fed must equal the sum of the pieces, so no piece is dropped or counted twice.
    require(pieces.bytes_fed() == body.size(), "every byte fed is counted");
    require(whole.media_time() == pieces.media_time(), "the media time does not depend on the chunking");
    require(!whole.media_time() || whole.media_time()->count() >= 0, "media time does not run backwards");
    require(plausible(whole.stream_picture_size()) && plausible(whole.metadata_picture_size()),
            "sizes are pictures'");

    // The readers behind it, also on bodies whose start would not let them be reached.
    TsReader ts;
    // Feeding these readers directly skips MediaReader's choice of kind, so bodies it would never
    // hand them still reach them. Only the plausibility of their sizes is checked.
    read_in_pieces(ts, body, chunk);
    require(plausible(ts.picture_size()), "TS sizes are pictures'");
    FlvReader flv;
    read_in_pieces(flv, body, chunk);
    require(plausible(flv.stream_picture_size()) && plausible(flv.metadata_picture_size()),
            "FLV sizes are pictures'");
    // The ADTS readers are never finished; their media times must agree after feeding alone.
    AdtsReader adts_whole;
    adts_whole.feed(body);
    AdtsReader adts_pieces;
    for (std::size_t at = 0; at < body.size(); at += chunk) adts_pieces.feed(std::string_view(body).substr(at, chunk));
    require(adts_whole.media_time() == adts_pieces.media_time(), "the ADTS time does not depend on the chunking");
    return 0;
}
