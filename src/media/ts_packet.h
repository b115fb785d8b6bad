// An MPEG transport stream is cut into packets of one fixed size, each starting with the
// same sync byte: what both the recogniser and the reader go by.
#pragma once

#include <cstddef>
#include <cstdint>

namespace strevo {

inline constexpr std::size_t ts_packet_size = 188;
inline constexpr std::uint8_t ts_sync_byte = 0x47;

}  // namespace strevo
