// The choices the window offers for a search, as the run reads them through RunView.
#pragma once

namespace strevo {

// Which addresses a run keeps: an IPv6 literal host is written in square brackets.
enum class FamilyRule { all, ipv6_only, ipv4_only };

// The order of the output files; by_speed needs the media step's measures (fastest first).
enum class SortRule { by_address, by_station, by_time, by_resolution, by_speed };

enum class MessageIcon { error, information };

}  // namespace strevo
