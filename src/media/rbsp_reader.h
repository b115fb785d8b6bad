// The bits of a NAL unit's payload, read in order with the emulation-prevention bytes dropped
// on the way (a 0x03 after two zero bytes is not payload). A read past the end fails: the
// reader stays failed and gives zeros from then on, so a parser reads a run of fields and
// asks once whether they were all there.
#pragma once

#include <cstdint>
#include <string_view>

namespace strevo {

class RbspReader {
  public:
    explicit RbspReader(std::string_view escaped_payload) : escaped_(escaped_payload) {}

    bool failed() const { return failed_; }
    void fail() { failed_ = true; }

    // count from 0 to 32.
    std::uint32_t bits(int count);
    bool flag() { return bits(1) != 0; }
    void skip(int count);
    // Exp-Golomb codes: ue(v) up to 2^32 - 2, se(v) of that range.
    std::uint32_t ue();
    std::int64_t se();
    // A ue(v) field whose value may not exceed limit; a larger one fails the reader.
    std::uint32_t ue_at_most(std::uint32_t limit);

  private:
    bool next_byte();

    std::string_view escaped_;
    std::size_t position_ = 0;
    int zeros_ = 0;  // zero bytes just before position_
    std::uint8_t current_ = 0;
    int bits_left_ = 0;
    bool failed_ = false;
};

}  // namespace strevo
