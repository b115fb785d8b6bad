/*
 * Turns a lineup file's bytes into a Lineup of groups and channels. read_lineup_file checks the
 * path and reads at most largest_file bytes. lineup_text picks the encoding: UTF-16 by its mark,
 * then UTF-8 with or without a mark, otherwise code page 936, and always yields code page 936
 * text. read_lineup_text walks the lines and refuses the whole file at the first bad one. A line
 * is a group when its text after the first comma reads #genre#; any other line lists one channel's
 * names separated by '|', and names with the same channel_key merge into one channel with aliases.
 */
#include "lineup/lineup_file.h"

#include <algorithm>

#include "lineup/channel_name.h"
#include "platform/atomic_file.h"
#include "text/code_page.h"
#include "text/double_byte.h"
#include "text/split.h"
#include "text/text_search.h"

namespace strevo {
namespace {

// Far more than 2,000 channels of 1,000 characters; a larger file is not a lineup.
constexpr size_t largest_file = 16 << 20;
// A zero in the file stands for a character the conversions would read as the end of the
// text; this control character keeps the line's place so the line is refused as such.
constexpr char zero_stand_in = '\x01';

std::string without_zeros(std::string_view bytes) {
    std::string text(bytes);
    std::replace(text.begin(), text.end(), '\0', zero_stand_in);
    return text;
}

std::optional<std::string> utf16_text(std::string_view bytes, bool big_endian) {
    // An odd byte count cannot be UTF-16.
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (size_t i = 0; i < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        // Little-endian puts the low byte first: bytes 41 00 give unit 0x0041, while big-endian
        // reads them as 0x4100.
        const char16_t unit = static_cast<char16_t>(big_endian ? first << 8 | second : second << 8 | first);
        units += unit == 0 ? static_cast<char16_t>(zero_stand_in) : unit;
    }
    // A lone surrogate is no character: the file is not UTF-16 after all.
    for (size_t i = 0; i < units.size(); ++i) {
        const bool high = units[i] >= 0xD800 && units[i] <= 0xDBFF;
        const bool low = units[i] >= 0xDC00 && units[i] <= 0xDFFF;
        if (low) return std::nullopt;
        // A high surrogate must be followed by a low one, and the pair is then skipped as one
        // character; a low surrogate met first fails.
        if (high && (i + 1 == units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF)) return std::nullopt;
        if (high) ++i;
    }
    return utf16_to_text(units, code_page_gbk);
}

// Every byte a character of code page 936: ASCII, 0x80 (the euro sign), or a lead byte with
// its trail byte.
bool is_code_page_936(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80 || byte == 0x80) continue;
        // 0xFF never starts a character. Any other byte from 0x81 up must begin a two-byte
        // character by char_width, and its trail byte is skipped.
        if (byte == 0xFF || char_width(bytes, i) != 2) return false;
        ++i;
    }
    return true;
}

bool has_control_character(std::string_view line) {
    return std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

int character_count(std::string_view line) {
    int count = 0;
    // Steps by char_width, so a two-byte character counts once against lineup_line_limit.
    for (size_t i = 0; i < line.size(); i += char_width(line, i)) ++count;
    return count;
}

bool is_group_line(std::string_view after_comma) {
    // Trimmed and upper-cased, so " #Genre# " starts a group as "#genre#" does.
    return text_upper(trim_text(after_comma)) == "#GENRE#";
}

std::vector<std::string> names_of(std::string_view field) {
    std::vector<std::string> names;
    // Empty pieces are dropped, so "A||B" gives two names.
    for (const std::string& piece : split_text(field, "|")) {
        std::string name = trim_text(piece);
        if (!name.empty()) names.push_back(std::move(name));
    }
    return names;
}

LineupRead refused(LineupProblem problem, int line = 0) {
    return {.problem = problem, .line = line};
}

}  // namespace

std::string Lineup::ungrouped_name() {
    static const std::string name = gbk("未分组");
    return name;
}

std::optional<int> Lineup::channel_of(std::string_view name) const {
    // Looks up by key, so any spelling that channel_key folds together finds the same channel.
    const auto found = channel_by_key_.find(channel_key(name));
    if (found == channel_by_key_.end()) return std::nullopt;
    return found->second;
}

void Lineup::start_group(const std::string& name) {
    const std::string& group = name.empty() ? ungrouped_name() : name;
    const auto known = std::find(groups_.begin(), groups_.end(), group);
    // current_group_ is the found index, or for a new group the size before push_back, which
    // becomes the new group's index.
    current_group_ = static_cast<int>(known - groups_.begin());
    if (known == groups_.end()) groups_.push_back(group);
}

void Lineup::add_channel_line(const std::vector<std::string>& names) {
    if (names.empty()) return;
    std::optional<int> channel;
    for (const std::string& name : names) {
        // The first name on the line that already has a channel decides which channel the line
        // joins; matches of later names are ignored.
        if (!channel) channel = channel_of(name);
    }
    if (!channel) {
        // A channel before any group line goes to the ungrouped group.
        if (current_group_ < 0) start_group(ungrouped_name());
        channel = static_cast<int>(channels_.size());
        channels_.push_back({.name = names.front(), .group = current_group_});
    }
    LineupChannel& entry = channels_[static_cast<size_t>(*channel)];
    for (const std::string& name : names) {
        const std::string key = channel_key(name);
        // A name that has no key (only blanks and dashes) can match nothing.
        if (key.empty() && name != entry.name) continue;
        // emplace keeps an existing key's owner, so a key taken by another channel stays with it,
        // and the name is not added here as an alias.
        const auto [place, added] = channel_by_key_.emplace(key, *channel);
        const bool own = name == entry.name ||
                         std::find(entry.aliases.begin(), entry.aliases.end(), name) != entry.aliases.end();
        // E.g. the line "CCTV-1|cctv1": both names have one key, so CCTV-1 becomes the channel's
        // name and cctv1 its alias.
        if (place->second == *channel && !own) entry.aliases.push_back(name);
    }
}

std::vector<std::string> search_terms(const LineupChannel& channel) {
    std::vector<std::string> terms{channel.name};
    for (const std::string& alias : channel.aliases) {
        const bool covered = std::any_of(terms.begin(), terms.end(), [&](const std::string& term) {
            // An alias is left out once find_text locates an already chosen term in it, since
            // searching for that term is treated as covering the alias.
            return find_text(alias, term, 1, true) > 0;
        });
        if (!covered) terms.push_back(alias);
    }
    return terms;
}

std::optional<std::string> lineup_text(std::string_view bytes) {
    // A UTF-16 mark decides outright.
    if (bytes.starts_with("\xFF\xFE")) return utf16_text(bytes.substr(2), false);
    if (bytes.starts_with("\xFE\xFF")) return utf16_text(bytes.substr(2), true);
    const bool marked = bytes.starts_with("\xEF\xBB\xBF");
    if (marked) bytes.remove_prefix(3);
    // Unmarked bytes that pass as UTF-8 are read as UTF-8 first; pure ASCII passes both tests and
    // gives the same text either way.
    if (is_valid_utf8(bytes)) return utf8_to_text(without_zeros(bytes));
    // A file marked as UTF-8 is never taken as code page 936.
    if (marked || !is_code_page_936(bytes)) return std::nullopt;
    return std::string(bytes);
}

LineupRead read_lineup_text(std::string_view bytes) {
    const std::optional<std::string> text = lineup_text(bytes);
    if (!text) return refused(LineupProblem::not_text);
    if (text->empty()) return refused(LineupProblem::empty);
    Lineup lineup;
    const std::vector<std::string> lines = split_text(*text, "\n");
    for (size_t i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        std::string_view line = lines[i];
        // CR is dropped before the control check, which would otherwise refuse every line ending
        // in CRLF.
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (has_control_character(line)) return refused(LineupProblem::control_character, number);
        if (character_count(line) > lineup_line_limit) return refused(LineupProblem::line_too_long, number);
        const std::string trimmed = trim_text(line);
        // A line starting with '#' is a comment; "#genre#" counts only after a comma.
        if (trimmed.empty() || trimmed.starts_with('#')) continue;
        const size_t comma = trimmed.find(',');
        // Without a comma, substr(0, npos) keeps the whole line as names.
        const std::string_view names = std::string_view(trimmed).substr(0, comma);
        if (comma != std::string::npos && is_group_line(std::string_view(trimmed).substr(comma + 1))) {
            lineup.start_group(trim_text(names));
            continue;
        }
        lineup.add_channel_line(names_of(names));
        // Checked after each line, and a line adds at most one channel, so the refusal comes as
        // soon as the limit is passed by one.
        if (static_cast<int>(lineup.channels().size()) > lineup_channel_limit)
            return refused(LineupProblem::too_many_channels, number);
    }
    if (lineup.channels().empty()) return refused(LineupProblem::no_channel);
    return {.lineup = std::move(lineup)};
}

LineupRead read_lineup_file(const std::filesystem::path& file) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    if (status.type() == std::filesystem::file_type::not_found) return refused(LineupProblem::missing);
    if (status.type() == std::filesystem::file_type::directory) return refused(LineupProblem::folder);
    std::string bytes;
    // read_whole_file is tried only when status gave no error; either error is reported as
    // unreadable.
    if (!error) error = read_whole_file(file, bytes, largest_file);
    if (error) return {.problem = LineupProblem::unreadable, .error = error};
    return read_lineup_text(bytes);
}

}  // namespace strevo
