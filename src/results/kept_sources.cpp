#include "results/kept_sources.h"

#include <algorithm>

#include "text/code_page.h"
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

std::string or_unknown(std::string text) {
    return text.empty() ? unknown_text() : text;
}

const std::string& full_width_comma() {
    static const std::string comma = gbk("，");
    return comma;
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

SourceEntry kept_record(const SourceEntry& entry) {
    return {or_unknown(text_replace_pairs(clean_channel(entry.channel), {{",", full_width_comma()}})),
            entry.address, or_unknown(without_line_breaks(entry.checked_at)),
            or_unknown(without_line_breaks(entry.resolution))};
}

bool KeptSources::is_duplicate(std::string_view address) const {
    return addresses_.contains(std::string(address));
}

void KeptSources::keep(const SourceEntry& entry) {
    records_.push_back(kept_record(entry));
    addresses_.insert(entry.address);
}

}  // namespace strevo
