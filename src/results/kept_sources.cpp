#include "results/source_lines.h"

#include <algorithm>

#include "text/split.h"
#include "text/text_search.h"

namespace strevo {

bool fits_family(std::string_view address, FamilyRule rule) {
    const bool bracketed = find_text(address, "[") > 0;
    switch (rule) {
        case FamilyRule::ipv6_only: return bracketed;
        case FamilyRule::ipv4_only: return !bracketed;
        case FamilyRule::all: break;
    }
    return true;
}

namespace {

std::string without_line_breaks(std::string_view text) {
    return text_replace_pairs(text, {{"\r", ""}, {"\n", ""}});
}

}  // namespace

std::string clean_channel(std::string_view channel) {
    return without_line_breaks(text_replace_pairs(text_upper(channel), {{"-", ""}}));
}

bool is_stream_address(std::string_view address) {
    return !address.empty() && address.front() != '#' &&
           std::none_of(address.begin(), address.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

bool SourceLines::is_duplicate(std::string_view address) const {
    return addresses_.contains(std::string(address));
}

std::string source_line(const SourceEntry& entry) {
    return clean_channel(entry.channel) + ',' + entry.address + ',' + without_line_breaks(entry.checked_at) + ',' +
           without_line_breaks(entry.resolution) + "\r\n";
}

void SourceLines::append_line(const SourceEntry& entry) {
    text_ += source_line(entry);
    addresses_.insert(entry.address);
}

std::optional<SourceEntry> read_source_line(std::string_view line) {
    const std::vector<std::string> fields = split_nonempty(line, ",");
    if (fields.size() >= 4) return SourceEntry{fields[0], fields[1], fields[2], fields[3]};
    if (fields.size() == 3) return SourceEntry{unknown_text(), fields[0], fields[1], fields[2]};
    return std::nullopt;
}

}  // namespace strevo
