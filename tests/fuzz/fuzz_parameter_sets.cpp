// The sequence parameter set parsers over any NAL unit, and the forms that carry sets: an
// Annex B stream and the decoder configuration records.
#include "fuzz_checks.h"
#include "media/decoder_config.h"
#include "media/parameter_sets.h"
#include "media/sps_scanner.h"

using namespace strevo;
using fuzz::require;

namespace {

bool plausible(const std::optional<PictureSize>& size) {
    return !size || (size->width >= 1 && size->width <= max_shown_side && size->height >= 1 &&
                     size->height <= max_shown_side);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    require(plausible(h264_sps_picture_size(bytes)), "H.264 sizes are pictures'");
    require(plausible(h265_sps_picture_size(bytes)), "H.265 sizes are pictures'");
    require(plausible(avc_config_picture_size(bytes)), "avcC sizes are pictures'");
    require(plausible(hevc_config_picture_size(bytes)), "hvcC sizes are pictures'");
    for (const auto codec : {VideoCodec::h264, VideoCodec::h265}) {
        SpsScanner scanner(codec);
        scanner.feed(bytes);
        scanner.finish();
        require(plausible(scanner.picture_size()), "sizes in a stream are pictures'");
    }
    return 0;
}
