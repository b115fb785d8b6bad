// Big-endian fields of the media formats, read from a byte string whose length the caller has
// checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace strevo {

inline std::uint8_t byte_at(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint8_t>(bytes[at]);
}

inline std::uint32_t be16(std::string_view bytes, std::size_t at) {
    return std::uint32_t{byte_at(bytes, at)} << 8 | byte_at(bytes, at + 1);
}

inline std::uint32_t be24(std::string_view bytes, std::size_t at) {
    return be16(bytes, at) << 8 | byte_at(bytes, at + 2);
}

inline std::uint32_t be32(std::string_view bytes, std::size_t at) {
    return be24(bytes, at) << 8 | byte_at(bytes, at + 3);
}

inline std::uint64_t be64(std::string_view bytes, std::size_t at) {
    return std::uint64_t{be32(bytes, at)} << 32 | be32(bytes, at + 4);
}

}  // namespace strevo
