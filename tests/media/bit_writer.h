// Writes the fields of a parameter set bit by bit, for sets that no encoder makes: sizes that
// are no picture's, and fields that need an emulation-prevention byte where the reader must
// drop it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace strevo::test {

class BitWriter {
  public:
    BitWriter& u(int count, std::uint64_t value) {
        for (int i = count - 1; i >= 0; --i) bits_.push_back(((value >> i) & 1) != 0);
        return *this;
    }
    BitWriter& flag(bool value) { return u(1, value ? 1 : 0); }
    BitWriter& ue(std::uint64_t value) {
        int length = 0;
        while ((value + 1) >> (length + 1) != 0) ++length;
        return u(length, 0).u(length + 1, value + 1);
    }
    BitWriter& se(std::int64_t value) {
        return ue(value > 0 ? 2 * static_cast<std::uint64_t>(value) - 1
                            : 2 * static_cast<std::uint64_t>(-value));
    }

    // The NAL unit: its header, the bits with the stop bit and zeros to a whole byte, and an
    // emulation-prevention byte wherever two zero bytes come before one of 0 to 3.
    std::string nal_unit(std::string_view header) const {
        auto bits = bits_;
        bits.push_back(true);
        while (bits.size() % 8 != 0) bits.push_back(false);
        std::string unit(header);
        int zeros = 0;
        for (std::size_t i = 0; i < bits.size(); i += 8) {
            unsigned byte = 0;
            for (std::size_t b = 0; b < 8; ++b) byte = byte << 1 | (bits[i + b] ? 1u : 0u);
            if (zeros >= 2 && byte <= 3) {
                unit.push_back('\x03');
                zeros = 0;
            }
            zeros = byte == 0 ? zeros + 1 : 0;
            unit.push_back(static_cast<char>(byte));
        }
        return unit;
    }

  private:
    std::vector<bool> bits_;
};

}  // namespace strevo::test
