/*
 * Counts ADTS frames and their time as bytes arrive: feed skips passing_ bytes or gathers wanted_
 * bytes into pending_, and take_step reads each gathered run and sets the next. The first three
 * bytes decide whether an ID3 tag is passed over first; each frame header then adds its time,
 * until one fails its checks.
 */
#include "media/adts_reader.h"

#include <algorithm>
#include <array>

#include "media/byte_order.h"

namespace strevo {
namespace {

constexpr std::size_t id3_header_bytes = 10, adts_header_bytes = 7;
constexpr std::size_t id3_footer_bytes = 10;
constexpr std::uint8_t id3_has_footer = 0x10;
constexpr std::int64_t samples_per_block = 1024;
constexpr std::array<std::int64_t, 13> sampling_rates = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                                         22050, 16000, 12000, 11025, 8000,  7350};

// Each byte gives its low 7 bits, first byte highest: 00 00 02 01 gives 2 << 7 | 1 = 257.
std::uint32_t syncsafe(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 7 | (byte_at(bytes, at + i) & 0x7F);
    return value;
}

}  // namespace

void AdtsReader::feed(std::string_view bytes) {
    while (!bytes.empty() && step_ != Step::done) {
        if (passing_ > 0) {
            const auto passed = static_cast<std::size_t>(std::min<std::uint64_t>(passing_, bytes.size()));
            passing_ -= passed;
            bytes.remove_prefix(passed);
            continue;
        }
        const std::size_t take = std::min(wanted_ - pending_.size(), bytes.size());
        pending_.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        if (pending_.size() == wanted_) take_step();
    }
}

std::optional<std::chrono::microseconds> AdtsReader::media_time() const {
    if (frames_ == 0) return std::nullopt;
    return std::chrono::microseconds(nanoseconds_ / 1000);
}

void AdtsReader::take_step() {
    switch (step_) {
        case Step::start:
            step_ = pending_ == "ID3" ? Step::id3_header : Step::frame_header;
            wanted_ = step_ == Step::id3_header ? id3_header_bytes : adts_header_bytes;
            return;  // the bytes so far are the start of what comes next
        case Step::id3_header:
            // The size leaves out the 10-byte header already gathered; a footer, flagged by bit
            // 0x10 of byte 5, is not counted in it either, so it is added here.
            passing_ = syncsafe(pending_, 6) + ((byte_at(pending_, 5) & id3_has_footer) != 0 ? id3_footer_bytes : 0);
            step_ = Step::frame_header;
            wanted_ = adts_header_bytes;
            break;
        case Step::frame_header: {
            const std::uint32_t sync = be16(pending_, 0);
            const std::size_t rate_index = byte_at(pending_, 2) >> 2 & 0x0F;
            const std::uint32_t length = (be24(pending_, 3) >> 5) & 0x1FFF;
            // The mask keeps the 12 sync bits and the two layer bits, which must be zero; rate
            // indexes 13 to 15 have no entry in the table.
            if ((sync & 0xFFF6) != 0xFFF0 || rate_index >= sampling_rates.size() || length < adts_header_bytes) {
                step_ = Step::done;
                break;
            }
            const std::int64_t blocks = (byte_at(pending_, 6) & 0x03) + 1;
            // One block at 44100 Hz adds 1024 * 10^9 / 44100 = 23219954 ns, dropping the fraction.
            nanoseconds_ += blocks * samples_per_block * 1'000'000'000 / sampling_rates[rate_index];
            ++frames_;
            // The frame length includes the header, so what is left to pass over is the frame's
            // body.
            passing_ = length - adts_header_bytes;
            break;
        }
        case Step::done:
            break;
    }
    pending_.clear();
}

}  // namespace strevo
