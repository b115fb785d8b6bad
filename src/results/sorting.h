// The four orders of the kept sources.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "results/source_lines.h"
#include "search/page_parser.h"
#include "seams/search_settings.h"

namespace strevo {

// Insertion with a halving search into a growing list, comparing texts with their ASCII
// letters folded to upper case, byte by byte. Texts equal but for case land where the
// search puts them, so the result is not that of a stable sort.
void sort_texts(std::vector<std::string>& texts, bool descending);

// Swaps the first and the last, the second and the one before the last, and so on.
void reverse_texts(std::vector<std::string>& texts);

// The text a line is ordered by under the rule; `line` is the source line itself.
std::string sort_key(const SourceEntry& record, std::string_view line, SortRule rule);

// The record a key of the rule stands for.
SourceEntry record_from_key(std::string_view key, SortRule rule);

// The source lines (blank lines removed) as records in the order of the rule. Lines with
// fewer than three fields have no record and are left out.
std::vector<SourceEntry> ordered_records(std::string_view source_lines, SortRule rule);

}  // namespace strevo
