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
#include "results/source_standing.h"
#include "search/verdict.h"

namespace strevo {

// What the run history says of a run's sources when it holds an earlier run of the same
// search: two columns after the others, 变化 and 近10次, and a row (结果 消失) for each source
// kept last time that the site no longer lists, with the fields it had then.
struct ReportHistory {
    std::vector<SourceStanding> rows;  // one for each entry row, in their order
    std::vector<VanishedSource> vanished;
};

// The whole file, header row first; `measured`: with the media step's four columns after the
// nine; `history`: with its columns and rows.
std::string report_file_text(const std::vector<EntryReport>& rows, bool measured = false,
                             const ReportHistory* history = nullptr);

// A row's 结果 and 原因, as the report writes them (UTF-8).
std::string_view report_outcome_text(EntryOutcome outcome);
std::string report_reason(const EntryReport& row);

// Where a lineup run's row belongs: the group and the lineup channel (code page 936), both
// empty for an entry that belongs to no channel of the lineup.
struct LineupPlace {
    std::string group;
    std::string channel;
};

// A lineup run's file: the columns 分组 and 清单频道 before those of report_file_text; rows
// and places side by side. `history`: with its columns, empty where a row has none, and its
// rows after the others; their places follow the rows' in `places`.
std::string lineup_report_file_text(const std::vector<EntryReport>& rows, const std::vector<LineupPlace>& places,
                                    bool measured = false, const ReportHistory* history = nullptr);

// One field as RFC 4180 writes it, made safe for a spreadsheet first: a field that starts
// like a formula (= + - @, or a tab or carriage return before one) gets a leading
// apostrophe, which spreadsheets show as text.
std::string csv_field(std::string_view utf8);

// Why a probe said no, in plain words for the report; empty for a yes.
std::string probe_failure_text(const ProbeVerdict& verdict);

}  // namespace strevo
