/*
 * Splits and trims code-page-936 texts. split_text keeps empty pieces between separators,
 * split_nonempty drops every empty piece, and trim_text walks whole characters so a lead byte is
 * never parted from its trail.
 */
#include "text/split.h"

#include "text/double_byte.h"
#include "text/text_search.h"

namespace strevo {

std::vector<std::string> split_text(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    if (text.empty()) return pieces;
    if (separator.empty()) return {std::string(text)};  // nothing to split at
    // Positions are 1-based, as find_text returns them: "a,,b" split at "," yields a, an empty
    // piece, then b.
    int from = 1;
    for (;;) {
        const int at = find_text(text, separator, from);
        if (at < 0) {
            const auto rest = text.substr(static_cast<size_t>(from - 1));
            if (!rest.empty()) pieces.emplace_back(rest);
            return pieces;
        }
        pieces.emplace_back(text.substr(static_cast<size_t>(from - 1),
                                        static_cast<size_t>(at - from)));
        from = at + static_cast<int>(separator.size());
        // A separator at the very end adds no empty piece: "a,b," gives a and b.
        if (static_cast<size_t>(from - 1) >= text.size()) return pieces;
    }
}

std::vector<std::string> split_nonempty(std::string_view text, std::string_view delimiter) {
    // With the delimiter never empty, from always moves forward and the loop ends.
    if (delimiter.empty()) delimiter = ",";
    std::vector<std::string> pieces;
    int from = 1;
    for (;;) {
        const int at = find_text(text, delimiter, from);
        const size_t begin = static_cast<size_t>(from - 1);
        const size_t end = at < 0 ? text.size() : static_cast<size_t>(at - 1);
        if (begin < text.size() && end > begin) pieces.emplace_back(text.substr(begin, end - begin));
        if (at < 0) return pieces;
        from = at + static_cast<int>(delimiter.size());
    }
}

std::string trim_text(std::string_view text) {
    constexpr std::string_view ideographic_blank = "\xA1\xA1";
    size_t begin = 0;
    size_t end = 0;  // end of the last character that is not a blank
    for (size_t i = 0; i < text.size();) {
        const size_t width = char_width(text, i);
        const auto character = text.substr(i, width);
        const bool blank = character == " " || character == ideographic_blank;
        if (!blank) {
            // begin is set at the first non-blank character and end follows the last: "  ab "
            // gives begin 2, end 4, so "ab".
            if (end == 0) begin = i;
            end = i + width;
        }
        i += width;
    }
    // end stays 0 only when the text is empty or every character is blank.
    return end == 0 ? std::string() : std::string(text.substr(begin, end - begin));
}

}  // namespace strevo
