/*
 * Decodes one 4-byte MPEG audio frame header into its layer, sample rate, sample count and byte
 * length, turning away reserved fields and the free bit rate. The bit rate comes from one of five
 * rows of the table below, and the sample rate from the MPEG-1 row, halved or quartered for later
 * versions.
 */
#include "media/mpeg_audio.h"

#include "media/byte_order.h"

namespace strevo {
namespace {

// kbit/s by bit rate index (1 to 14): MPEG-1 layers I, II, III, then MPEG-2 and 2.5 layer I,
// and layers II and III.
constexpr std::uint16_t bit_rates[5][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
};
constexpr std::uint32_t mpeg1_sample_rates[3] = {44100, 48000, 32000};

}  // namespace

std::optional<MpegAudioFrame> mpeg_audio_frame(std::string_view header) {
    const std::uint32_t bits = be32(header, 0);
    // The top 11 bits must all be set, or this is no frame sync.
    if ((bits >> 21) != 0x7FF) return std::nullopt;
    const std::uint32_t version =
        (bits >> 19) & 3;  // 0: MPEG-2.5, 1: reserved, 2: MPEG-2, 3: MPEG-1
    const std::uint32_t layer_bits = (bits >> 17) & 3;
    const std::uint32_t rate_index = (bits >> 12) & 0xF;
    const std::uint32_t frequency_index = (bits >> 10) & 3;
    if (version == 1 || layer_bits == 0 || rate_index == 0 || rate_index == 15 ||
        frequency_index == 3)
        return std::nullopt;
    MpegAudioFrame frame;
    frame.mpeg1 = version == 3;
    // The field counts down: layer_bits 3 is layer 1 and layer_bits 1 is layer 3.
    frame.layer = static_cast<int>(4 - layer_bits);
    frame.mono = ((bits >> 6) & 3) == 3;
    // MPEG-2 halves the MPEG-1 rate and MPEG-2.5 quarters it, so frequency index 0 gives 44100,
    // 22050 or 11025.
    frame.sample_rate = mpeg1_sample_rates[frequency_index] >> (version == 3   ? 0
                                                                : version == 2 ? 1
                                                                               : 2);
    const int table = frame.mpeg1 ? frame.layer - 1 : (frame.layer == 1 ? 3 : 4);
    const std::uint32_t bit_rate = std::uint32_t{bit_rates[table][rate_index]} * 1000;
    const std::uint32_t padding = (bits >> 9) & 1;
    if (frame.layer == 1) {
        frame.samples = 384;
        frame.length = (12 * bit_rate / frame.sample_rate + padding) * 4;
    } else {
        frame.samples = frame.layer == 3 && !frame.mpeg1 ? 576 : 1152;
        // Example: MPEG-1 layer III at 128 kbit/s and 44100 Hz with no padding gives 1152 / 8 *
        // 128000 / 44100 = 417 bytes, with the integer division dropping the fraction.
        frame.length = frame.samples / 8 * bit_rate / frame.sample_rate + padding;
    }
    frame.stream_bits = bits & 0xFFFE0C00;  // sync, version, layer, sampling frequency
    return frame;
}

}  // namespace strevo
