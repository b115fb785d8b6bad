// The report of a run: one row for every entry found, in the order found, saying what the
// run did with it and why. A user who misses a source they know plays looks it up here.
//
// The file is CSV as spreadsheet programs read it: UTF-8 with a byte-order mark, CR LF line
// ends, fields quoted where they need it (RFC 4180), and no cell that a spreadsheet would
// run as a formula.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "results/entry_record.h"
#include "search/verdict.h"

namespace strevo {

// The whole file, header row first; `measured`: with the media step's four columns after the
// nine.
std::string report_file_text(const std::vector<EntryReport>& rows, bool measured = false);

// One field as RFC 4180 writes it, made safe for a spreadsheet first: a field that starts
// like a formula (= + - @, or a tab or carriage return before one) gets a leading
// apostrophe, which spreadsheets show as text.
std::string csv_field(std::string_view utf8);

// Why a probe said no, in plain words for the report; empty for a yes.
std::string probe_failure_text(const ProbeVerdict& verdict);

}  // namespace strevo
