/*
 * Drops emulation-prevention bytes while fetching, hands out bits most significant first, and
 * builds ue(v) and se(v) from them. Any read past the end sets failed_, and every read after that
 * returns 0.
 */
#include "media/rbsp_reader.h"

namespace strevo {

bool RbspReader::next_byte() {
    while (position_ < escaped_.size()) {
        const auto byte = static_cast<std::uint8_t>(escaped_[position_++]);
        // A dropped 0x03 resets the zero count, so the zeros that follow start a fresh run.
        if (zeros_ >= 2 && byte == 0x03) {
            zeros_ = 0;
            continue;
        }
        zeros_ = byte == 0 ? zeros_ + 1 : 0;
        current_ = byte;
        bits_left_ = 8;
        return true;
    }
    return false;
}

std::uint32_t RbspReader::bits(int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        if (failed_ || (bits_left_ == 0 && !next_byte())) {
            failed_ = true;
            return 0;
        }
        --bits_left_;
        value = value << 1 | ((current_ >> bits_left_) & 1u);
    }
    return value;
}

void RbspReader::skip(int count) {
    while (count > 32) {
        bits(32);
        count -= 32;
    }
    bits(count);
}

std::uint32_t RbspReader::ue() {
    int leading_zeros = 0;
    while (!failed_ && bits(1) == 0) {
        // 32 zeros would code a value beyond 32 bits: no field of a parameter set needs one.
        if (++leading_zeros == 32) failed_ = true;
    }
    if (failed_) return 0;
    // Example: 00111 has two leading zeros, then the next two bits 11 give 3, so the value is 4 -
    // 1 + 3 = 6.
    const std::uint64_t value = (std::uint64_t{1} << leading_zeros) - 1 + bits(leading_zeros);
    return failed_ ? 0 : static_cast<std::uint32_t>(value);
}

std::int64_t RbspReader::se() {
    const std::int64_t code = ue();
    // Odd codes become positive values and even codes negative ones: 5 gives 3, and 6 gives -3.
    return code % 2 == 1 ? (code + 1) / 2 : -(code / 2);
}

std::uint32_t RbspReader::ue_at_most(std::uint32_t limit) {
    const std::uint32_t value = ue();
    if (value > limit) {
        failed_ = true;
        return 0;
    }
    return value;
}

}  // namespace strevo
