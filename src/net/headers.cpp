/*
 * Rewrites and reads HTTP response header text and keeps a cookie string of "name=value" pairs
 * joined by "; ". Header lines are split on CRLF. Set-Cookie lines become name=value pairs, which
 * merge_cookies folds into an existing string. There, newer pairs win by name, "=deleted" pairs
 * drop out and exact repeats go.
 */
#include "net/headers.h"

#include <algorithm>

#include "text/double_byte.h"
#include "text/text_search.h"

namespace strevo {
namespace {

constexpr std::string_view crlf = "\r\n";
constexpr std::string_view pair_separator = "; ";

std::string join(const std::vector<std::string>& pieces, std::string_view separator) {
    std::string result;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) result += separator;
        result += pieces[i];
    }
    return result;
}

// Position of the first colon, 0-based, or npos.
size_t colon_at(std::string_view line) {
    const int at = find_text(line, ":");
    // find_text counts from 1, so the match is moved back by one; a negative result means no
    // colon.
    return at < 0 ? std::string_view::npos : static_cast<size_t>(at - 1);
}

std::string capitalise_name(std::string_view line) {
    std::string result(line);
    const size_t colon = colon_at(line);
    bool word_start = true;
    // Only the name before the colon changes: "content-type: x" becomes "Content-Type: x". The
    // second byte of a two-byte character is stepped over and never changed.
    for (size_t i = 0; i < colon; ++i) {
        if (char_width(result, i) == 2) {
            ++i;
            word_start = false;
            continue;
        }
        if (word_start && result[i] >= 'a' && result[i] <= 'z') result[i] -= 'a' - 'A';
        word_start = result[i] == '-';
    }
    return result;
}

}  // namespace

bool has_header(std::string_view header_text, std::string_view name_with_colon) {
    return find_text(header_text, name_with_colon, 1, true) > 0;
}

std::string normalize_header_names(std::string_view header_text) {
    std::vector<std::string> lines;
    // Lines without a colon, such as the status line and the empty closing line, are left out, and
    // the result has no trailing CRLF.
    for (const auto& line : split_text(header_text, crlf)) {
        if (colon_at(line) != std::string_view::npos) lines.push_back(capitalise_name(line));
    }
    return join(lines, crlf);
}

std::string header_name(std::string_view line) {
    const size_t colon = colon_at(line);
    return colon == std::string_view::npos ? std::string() : trim_text(line.substr(0, colon));
}

std::string header_value(std::string_view text) {
    const size_t colon = colon_at(text);
    return colon == std::string_view::npos ? std::string() : trim_text(text.substr(colon + 1));
}

std::string cookies_from_headers(const std::vector<std::string>& lines) {
    constexpr std::string_view prefix = "set-cookie:";
    std::vector<std::string> pairs;
    for (const auto& line : lines) {
        if (line.size() < prefix.size() ||
            find_text(line.substr(0, prefix.size()), prefix, 1, true) != 1) {
            continue;
        }
        // Only the first pair counts, up to its semicolon. A line with no semicolon at all gives
        // no cookie.
        const int semicolon = find_text(line, ";", static_cast<int>(prefix.size()) + 1);
        if (semicolon < 0) continue;
        // For "set-cookie: a=1; Path=/", the semicolon is at 15 from 0, so the 4 bytes from 11
        // give " a=1", trimmed to "a=1".
        const auto value = std::string_view(line).substr(
            prefix.size(), static_cast<size_t>(semicolon - 1) - prefix.size());
        pairs.push_back(trim_text(value));
    }
    return join(pairs, pair_separator);
}

void deliver_response_cookies(const std::string& header_block, std::string* cookies,
                              std::string* cookies_out, bool complete) {
    std::string response_cookies = cookies_from_headers(split_text(header_block, crlf));
    // When complete, the output is the whole merged string; otherwise it holds only this
    // response's pairs.
    if (complete && cookies != nullptr) {
        merge_cookies(*cookies, response_cookies);
        response_cookies = *cookies;
    }
    if (cookies_out != nullptr) *cookies_out = std::move(response_cookies);
}

std::string cookie_name(std::string_view pair) {
    const size_t equals = pair.find('=');
    return trim_text(equals == std::string_view::npos ? pair : pair.substr(0, equals));
}

std::string merge_cookies(std::string& cookies, std::string& new_cookies) {
    for (std::string* text : {&cookies, &new_cookies}) {
        *text = trim_text(*text);
        // Both arguments are changed in place; a trailing ";" gets a space so that it splits like
        // the other separators.
        if (text->ends_with(';')) *text += ' ';
    }
    const std::vector<std::string> old_pairs = split_text(cookies, pair_separator);
    std::vector<std::string> merged = split_text(new_cookies, pair_separator);
    // New pairs come first; an old pair survives only if no new pair has its name. "a=1; b=2"
    // merged with "b=3" gives "b=3; a=1".
    for (const auto& old_pair : old_pairs) {
        const std::string name = cookie_name(old_pair);
        const bool replaced = std::any_of(merged.begin(), merged.end(), [&](const std::string& p) {
            return cookie_name(p) == name;
        });
        if (!replaced) merged.push_back(old_pair);
    }

    std::string live;
    for (const auto& pair : merged) {
        if (!pair.ends_with("=deleted")) live += pair + std::string(pair_separator);
    }
    // Drops the last "; " separator, or leaves the string empty.
    live.resize(live.size() >= 2 ? live.size() - 2 : 0);

    std::vector<std::string> kept;
    // Removes exact duplicates only, keeping the first of each.
    for (auto& pair : split_text(live, pair_separator)) {
        if (std::find(kept.begin(), kept.end(), pair) == kept.end())
            kept.push_back(std::move(pair));
    }
    cookies = join(kept, pair_separator);
    return cookies;
}

}  // namespace strevo
