// The one rule that says whether two channel names name the same channel.
//
// Sites, players' lists and users write one channel many ways: "CCTV-1", "cctv1 高清",
// "ＣＣＴＶ１", "鳳凰衛視". Every comparison of a found name with a lineup's names goes
// through channel_key(), so a name and its key are compared one way everywhere.
#pragma once

#include <string>
#include <string_view>

namespace strevo {

// The name's key (code page 936 in and out): full-width ASCII forms as ASCII, ASCII letters
// in upper case, blanks, "-", "_" and "·" left out, traditional characters of channel names
// as their simplified forms, and a trailing picture-quality word (高清, 超清, 标清, 蓝光, HD, FHD,
// UHD, 4K, 8K, 1080P, 720P) left out. "CCTV10" keeps its "0" and "CCTV5+" its "+", so
// neither is CCTV1 or CCTV5; "CCTV-4K" stays a channel of its own.
std::string channel_key(std::string_view name);

}  // namespace strevo
