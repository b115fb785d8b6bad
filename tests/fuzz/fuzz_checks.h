// What the harnesses share: a failed property ends the run the way a sanitizer finding
// does, so libFuzzer keeps the input that broke it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "text/double_byte.h"

namespace strevo::fuzz {

inline void require(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
}

// Whether pos is where a character begins, walking from the boundary `from`.
inline bool starts_character(std::string_view text, size_t from, size_t pos) {
    size_t i = from;
    while (i < pos) i += char_width(text, i);
    return i == pos;
}

// The lines of a text whose every line ends in CR LF; false when the text breaks that rule
// (a line without its CR LF, or a CR or an LF anywhere else).
inline bool crlf_lines(std::string_view text, std::vector<std::string_view>& lines) {
    lines.clear();
    while (!text.empty()) {
        const size_t end = text.find("\r\n");
        if (end == std::string_view::npos) return false;
        const std::string_view line = text.substr(0, end);
        if (line.find_first_of("\r\n") != std::string_view::npos) return false;
        lines.push_back(line);
        text.remove_prefix(end + 2);
    }
    return true;
}

}  // namespace strevo::fuzz
