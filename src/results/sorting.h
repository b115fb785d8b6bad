// The four orders of the kept sources.
#pragma once

#include <string>
#include <vector>

#include "results/kept_sources.h"
#include "search/page_parser.h"
#include "seams/search_settings.h"

namespace strevo {

// Insertion with a halving search into a growing list, comparing texts with their ASCII
// letters folded to upper case, byte by byte. Texts equal but for case land where the
// search puts them, so the result is not that of a stable sort.
void sort_texts(std::vector<std::string>& texts, bool descending);

// Swaps the first and the last, the second and the one before the last, and so on.
void reverse_texts(std::vector<std::string>& texts);

// The text a record is ordered by under the rule, its fields joined by ",": under
// by_station channel, address, time, resolution (the record as one line); under by_address
// the address first, under by_time the time, under by_resolution the resolution, each
// followed by the others that break ties. The whole text is compared, separators included.
// by_speed orders by the measures, not by a text.
std::string sort_key(const SourceEntry& record, SortRule rule);

// The sources in the order of the rule: ascending by their keys, by_time descending; by_speed
// fastest first, the unmeasured last, ties in the order found. The key decides a source's
// place; the source itself is what is written.
std::vector<KeptSource> ordered_sources(const std::vector<KeptSource>& sources, SortRule rule);
std::vector<SourceEntry> ordered_records(const std::vector<SourceEntry>& records, SortRule rule);

}  // namespace strevo
