/*
 * Finds the one "site=" setting in strevo.ini. The bytes are first turned into UTF-8 text
 * according to their byte-order mark, then walked line by line: blank lines and comments are
 * skipped, keys are matched without regard to case, and a second site line stops the walk with a
 * problem.
 */
#include "app/settings_file.h"

#include <algorithm>
#include <cctype>

#include "text/code_page.h"

namespace strevo {
namespace {

// The settings file's text as UTF-8, without a byte-order mark; none when it is neither
// UTF-8 nor UTF-16 with its mark.
std::optional<std::string> settings_text(std::string_view bytes) {
    // FF FE is the little-endian UTF-16 mark and FE FF the big-endian one; the mark itself is cut
    // off before conversion.
    if (bytes.starts_with("\xFF\xFE")) return utf16_to_utf8(bytes.substr(2), false);
    if (bytes.starts_with("\xFE\xFF")) return utf16_to_utf8(bytes.substr(2), true);
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    // Text without a mark must be valid UTF-8 or the whole file is refused as not_text.
    if (!is_valid_utf8(bytes)) return std::nullopt;
    return std::string(bytes);
}

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

bool equal_without_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The cast to unsigned char keeps std::tolower defined for bytes above 127, which
               // are compared unchanged.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

SiteSetting site_setting(std::string_view settings_file) {
    const std::optional<std::string> text = settings_text(settings_file);
    if (!text) return {.problem = SettingsProblem::not_text};
    SiteSetting found;
    std::string_view rest = *text;
    // Lines are numbered from 1, counting skipped and comment lines too, so the number matches the
    // line in the editor.
    for (int number = 1; !rest.empty(); ++number) {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        const std::string_view content = trimmed(line);
        if (content.empty() || content.front() == '#' || content.front() == ';') continue;
        const size_t equals = content.find('=');
        if (equals == std::string_view::npos || !equal_without_case(trimmed(content.substr(0, equals)), "site"))
            continue;
        const SettingsLine site{number, std::string(line),
                                std::string(trimmed(content.substr(equals + 1)))};
        // On a second site line, the second line and the first one's number are returned at once,
        // and later lines are not read.
        if (found.line)
            return {.line = site,
                    .problem = SettingsProblem::site_twice,
                    .first_number = found.line->number};
        found.line = site;
    }
    return found;
}

std::string_view settings_file_name() { return "strevo.ini"; }

}  // namespace strevo
