#include "text/control_characters.h"

#include <algorithm>
#include <iterator>

#include "text/double_byte.h"

namespace strevo {

bool has_control_character(std::string_view text) {
    return std::any_of(text.begin(), text.end(), is_control_character);
}

std::string without_control_characters(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    // A control byte is never the trail byte of a double-byte character, so dropping it
    // byte by byte splits no character.
    std::copy_if(text.begin(), text.end(), std::back_inserter(kept), [](char c) { return !is_control_character(c); });
    return kept;
}

bool ends_in_space(std::string_view text) {
    constexpr std::string_view ideographic_space = "\xA1\xA1";
    size_t last = 0;  // where the last character begins
    for (size_t i = 0; i < text.size(); i += char_width(text, i)) last = i;
    const std::string_view last_character = text.substr(last);
    return last_character == " " || last_character == ideographic_space;
}

}  // namespace strevo
