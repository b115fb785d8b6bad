// Reads big-endian fields one after another from a byte string. A read past the end fails:
// the cursor stays failed and gives zeros and empty strings from then on, so a parser reads
// a run of fields and asks once whether they were all there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "media/byte_order.h"

namespace strevo {

class ByteCursor {
  public:
    explicit ByteCursor(std::string_view bytes) : bytes_(bytes) {}

    bool failed() const { return failed_; }
    bool at_end() const { return failed_ || at_ == bytes_.size(); }
    std::size_t remaining() const { return failed_ ? 0 : bytes_.size() - at_; }

    std::string_view take(std::size_t count) {
        if (failed_ || count > bytes_.size() - at_) {
            failed_ = true;
            return {};
        }
        const auto taken = bytes_.substr(at_, count);
        at_ += count;
        return taken;
    }
    void skip(std::size_t count) { take(count); }
    std::string_view rest() { return take(remaining()); }
    std::uint32_t u8() {
        return read(1, [](auto b) { return std::uint32_t{byte_at(b, 0)}; });
    }
    std::uint32_t u16() {
        return read(2, [](auto b) { return be16(b, 0); });
    }
    std::uint32_t u24() {
        return read(3, [](auto b) { return be24(b, 0); });
    }
    std::uint32_t u32() {
        return read(4, [](auto b) { return be32(b, 0); });
    }
    std::uint64_t u64() {
        return read(8, [](auto b) { return be64(b, 0); });
    }

  private:
    template <typename Decode>
    auto read(std::size_t count, Decode decode) -> decltype(decode(std::string_view())) {
        const auto field = take(count);
        return failed_ ? 0 : decode(field);
    }

    std::string_view bytes_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

}  // namespace strevo
