// A lineup (频道清单): the channels a user wants in one playlist, in groups, each under the
// name the files give it and the other names it goes by.
//
// The file is the template players' users already keep: a line "分组名,#genre#" starts a
// group; a line "频道名" or "频道名|别名|…" is a channel of the current group; a line
// "频道名,地址" of a player's list is read as the channel, so such a list serves as it is.
// Blank lines and lines starting with "#" are passed over. A channel named again (a
// player's list has a line per source) is the channel of its first line, and the later
// line adds its names; names with one channel key are one channel.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace strevo {

// A lineup holds at most this many channels, and a line at most this many characters.
inline constexpr int lineup_channel_limit = 2'000;
inline constexpr int lineup_line_limit = 1'000;

struct LineupChannel {
    std::string name;                  // code page 936, as the files write it
    std::vector<std::string> aliases;  // the other names, in the order the file gives them
    int group = 0;                     // its place in Lineup::groups
};

class Lineup {
  public:
    // Channels before any group line belong to this one.
    static std::string ungrouped_name();

    const std::vector<std::string>& groups() const { return groups_; }
    // In the order the file names them first; groups keep the order of their first line.
    const std::vector<LineupChannel>& channels() const { return channels_; }
    // The channel one of whose names has the name's channel key; none when no channel has.
    std::optional<int> channel_of(std::string_view name) const;

    // The file's lines, read in order, build the lineup: a group line, and a channel
    // line's names (the first one the channel's own).
    void start_group(const std::string& name);
    void add_channel_line(const std::vector<std::string>& names);

  private:
    std::vector<std::string> groups_;
    int current_group_ = -1;
    std::vector<LineupChannel> channels_;
    std::unordered_map<std::string, int> channel_by_key_;
};

// The search terms of a channel, in order: its name, then each alias that does not contain
// one of the terms before it (ASCII letters in either case), since a search for a name finds
// the longer names that contain it too.
std::vector<std::string> search_terms(const LineupChannel& channel);

enum class LineupProblem {
    none,
    missing,            // no such file
    folder,             // a folder of that name
    unreadable,         // the system would not let it be read (see `error`)
    empty,              // no byte, or no byte but a byte-order mark
    not_text,           // neither UTF-8, UTF-16 with its mark, nor code page 936
    control_character,  // a line holds a control character (see `line`)
    line_too_long,      // see `line`
    too_many_channels,  // `line` names the first channel past the limit
    no_channel,
};

struct LineupRead {
    std::optional<Lineup> lineup;
    LineupProblem problem = LineupProblem::none;
    int line = 0;  // from 1, where a line is at fault
    std::error_code error;
};

// The file's text as the program's text: UTF-16 after its byte-order mark; UTF-8 with or
// without one; else code page 936. Lines end in LF or CR LF. None when it is none of them.
std::optional<std::string> lineup_text(std::string_view bytes);

LineupRead read_lineup_text(std::string_view bytes);
LineupRead read_lineup_file(const std::filesystem::path& file);

}  // namespace strevo
