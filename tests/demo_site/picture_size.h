// The size of the picture that demo media carry, read from the H.264 sequence parameter set
// at their start: of MPEG-TS (the first video packets) or of Flash video (the AVC sequence
// header). Enough for the demo's media, not for every stream out there.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "media.h"

namespace strevo::demo {

inline void PrintTo(const Resolution& picture, std::ostream* out) {
    *out << picture.width << "x" << picture.height;
}

}  // namespace strevo::demo

namespace strevo::test {

struct PictureSize {
    demo::Resolution shown;
    demo::Resolution coded;  // whole 16x16 blocks, before the cropping
};

namespace detail {

// Exp-Golomb and plain bits of a NAL unit whose emulation prevention bytes are removed.
class BitReader {
  public:
    explicit BitReader(std::string bytes) : bytes_(std::move(bytes)) {}
    bool failed() const { return at_ > 8 * bytes_.size(); }
    std::uint32_t bits(int count) {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i, ++at_) {
            const bool bit = at_ < 8 * bytes_.size() &&
                             ((static_cast<unsigned char>(bytes_[at_ / 8]) >> (7 - at_ % 8)) & 1);
            value = (value << 1) | (bit ? 1 : 0);
        }
        return value;
    }
    std::uint32_t ue() {
        int zeros = 0;
        while (bits(1) == 0 && !failed() && zeros < 32) ++zeros;
        return (std::uint32_t{1} << zeros) - 1 + bits(zeros);
    }

  private:
    std::string bytes_;
    size_t at_ = 0;
};

inline std::string without_emulation_prevention(std::string_view nal) {
    std::string out;
    int zeros = 0;
    for (const char c : nal) {
        if (zeros >= 2 && c == 3) {
            zeros = 0;
            continue;
        }
        zeros = c == 0 ? zeros + 1 : 0;
        out += c;
    }
    return out;
}

}  // namespace detail

// From the SPS's own bytes, its header byte first.
inline std::optional<PictureSize> sps_picture_size(std::string_view sps) {
    detail::BitReader r(detail::without_emulation_prevention(sps));
    if ((r.bits(8) & 0x1f) != 7) return std::nullopt;
    const std::uint32_t profile = r.bits(8);
    r.bits(16);  // constraint flags and level
    r.ue();      // its id
    std::uint32_t chroma_format = 1;
    if (profile == 100 || profile == 110 || profile == 122 || profile == 244 || profile == 44 ||
        profile == 83 || profile == 86 || profile == 118 || profile == 128) {
        chroma_format = r.ue();
        if (chroma_format == 3) r.bits(1);
        r.ue();
        r.ue();
        r.bits(1);
        if (r.bits(1) != 0) return std::nullopt;  // scaling matrices: not in the demo's media
    }
    r.ue();  // log2 of the largest frame number
    const std::uint32_t order_type = r.ue();
    if (order_type == 1) return std::nullopt;  // not in the demo's media
    if (order_type == 0) r.ue();
    r.ue();     // reference frames
    r.bits(1);  // gaps allowed

    const std::uint32_t width_blocks = r.ue() + 1;
    const std::uint32_t height_units = r.ue() + 1;
    const std::uint32_t frames_only = r.bits(1);
    if (frames_only == 0) r.bits(1);
    r.bits(1);  // direct 8x8 inference

    std::uint32_t crop[4] = {0, 0, 0, 0};  // left, right, top, bottom
    if (r.bits(1) != 0) {
        for (auto& edge : crop) edge = r.ue();
    }
    if (r.failed() || chroma_format != 1) return std::nullopt;
    const int coded_width = static_cast<int>(width_blocks * 16);
    const int coded_height = static_cast<int>((2 - frames_only) * height_units * 16);
    const int unit_y = 2 * static_cast<int>(2 - frames_only);  // 4:2:0
    return PictureSize{{coded_width - 2 * static_cast<int>(crop[0] + crop[1]),
                        coded_height - unit_y * static_cast<int>(crop[2] + crop[3])},
                       {coded_width, coded_height}};
}

// The first SPS in the video packets of an MPEG-TS stream.
inline std::optional<PictureSize> ts_picture_size(std::string_view ts) {
    constexpr size_t packet = 188;
    int video_pid = -1;
    std::string video;  // the payloads of the video packets, joined
    for (size_t at = 0; at + packet <= ts.size() && video.size() < 4096; at += packet) {
        const auto* p = reinterpret_cast<const unsigned char*>(ts.data() + at);
        if (p[0] != 0x47 || (p[3] & 0x10) == 0) continue;
        const int pid = ((p[1] & 0x1f) << 8) | p[2];
        const size_t payload = 4 + ((p[3] & 0x20) != 0 ? 1 + p[4] : 0);
        if (payload >= packet) continue;
        const std::string_view bytes = ts.substr(at + payload, packet - payload);
        if (video_pid < 0 && (p[1] & 0x40) != 0 &&
            bytes.starts_with(std::string_view("\0\0\1", 3)) &&
            (static_cast<unsigned char>(bytes[3]) & 0xf0) == 0xe0) {
            video_pid = pid;
        }
        if (pid == video_pid) video += bytes;
    }
    for (size_t at = video.find(std::string_view("\0\0\1", 3)); at != std::string::npos;
         at = video.find(std::string_view("\0\0\1", 3), at + 3)) {
        if (at + 3 < video.size() && (video[at + 3] & 0x1f) == 7) {
            // Up to the next start code; a zero of a four-byte one at its end does no harm.
            const size_t end = video.find(std::string_view("\0\0\1", 3), at + 3);
            return sps_picture_size(std::string_view(video).substr(
                at + 3, end == std::string::npos ? std::string::npos : end - (at + 3)));
        }
    }
    return std::nullopt;
}

// The SPS of the AVC sequence header, the first video tag of the Flash video.
inline std::optional<PictureSize> flv_picture_size(std::string_view flv) {
    constexpr size_t header = 9 + 4;
    for (size_t at = header; at + 11 <= flv.size();) {
        const auto* tag = reinterpret_cast<const unsigned char*>(flv.data() + at);
        const size_t size = (size_t{tag[1]} << 16) | (size_t{tag[2]} << 8) | tag[3];
        if (at + 11 + size > flv.size()) break;
        const auto* data = tag + 11;
        // A video tag of AVC (codec 7) holding its sequence header (packet type 0): a
        // configuration record whose first SPS has a two-byte length at byte 6 of it.
        if (tag[0] == 9 && size > 13 && (data[0] & 0x0f) == 7 && data[1] == 0) {
            const auto* record = data + 5;
            const size_t sps_size = (size_t{record[6]} << 8) | record[7];
            if (5 + 8 + sps_size > size) return std::nullopt;
            return sps_picture_size(flv.substr(at + 11 + 5 + 8, sps_size));
        }
        at += 11 + size + 4;
    }
    return std::nullopt;
}

}  // namespace strevo::test
