// The run's kept sources as text: one line "channel,address,time,resolution" CR LF each,
// written and read here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "search/page_parser.h"
#include "seams/search_settings.h"

namespace strevo {

// An IPv6 literal host is written in square brackets; anything else counts as IPv4.
bool fits_family(std::string_view address, FamilyRule rule);

// Upper case, without "-" and without any CR or LF: "cctv-5+" becomes "CCTV5+".
std::string clean_channel(std::string_view channel);

// Whether the address can be a stream's address at all: not empty, free of control
// characters (below 0x20) and not starting with "#". An entry without one is skipped: its
// address would break the playlist's lines, read as a playlist directive, or, empty, shift
// the fields of its line.
bool is_stream_address(std::string_view address);

// The record a source line stands for, from its non-empty comma-separated fields: four or
// more give channel, address, time and resolution; exactly three are taken as a line whose
// channel was empty ("未知"), whichever field was missing; fewer give none.
std::optional<SourceEntry> read_source_line(std::string_view line);

// The line an entry gives, CR LF included: the cleaned channel, the address, the time and
// the resolution, comma-separated; line breaks inside the fields are dropped, as each would
// start a line of its own.
std::string source_line(const SourceEntry& entry);

class SourceLines {
public:
    // Whether the address was kept already, compared as a whole address with the kept
    // addresses (a prefix of a longer kept address is not a repeat).
    bool is_duplicate(std::string_view address) const;
    // The entry's line, whatever its fields hold.
    void append_line(const SourceEntry& entry);
    const std::string& text() const { return text_; }

private:
    std::string text_;
    std::unordered_set<std::string> addresses_;
};

}  // namespace strevo
