// The frame header of MPEG audio (layers I, II and III of MPEG-1, MPEG-2 and MPEG-2.5): the
// 11-bit sync, then what the frame's length and its count of samples follow from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace strevo {

struct MpegAudioFrame {
    std::size_t length = 0;  // bytes, the header included
    std::uint32_t samples = 0;
    std::uint32_t sample_rate = 0;
    // What every frame of one stream shares: version, layer and sampling frequency.
    std::uint32_t stream_bits = 0;
    bool mpeg1 = false;
    bool mono = false;
    int layer = 0;  // 1, 2 or 3
};

// The frame whose 4-byte header starts bytes (which hold at least 4); nothing for a header
// with a reserved version, layer, bit rate or sampling frequency, or the free bit rate (whose
// frames' length the header does not say).
std::optional<MpegAudioFrame> mpeg_audio_frame(std::string_view header);

}  // namespace strevo
