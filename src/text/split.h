// Cutting texts into pieces and trimming them; separators are matched on character
// boundaries only, never across a double-byte character.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace strevo {

// Pieces between separators, left to right; an empty piece before the first or between two
// adjacent separators counts, an empty piece after a separator that ends the text is
// dropped, and an empty text gives none.
std::vector<std::string> split_text(std::string_view text, std::string_view separator);

// The non-empty pieces of text between delimiters ("," when the delimiter is empty).
std::vector<std::string> split_nonempty(std::string_view text, std::string_view delimiter);

// Without blanks and ideographic blanks (A1 A1) at both ends; tabs, CR and LF stay.
std::string trim_text(std::string_view text);

}  // namespace strevo
