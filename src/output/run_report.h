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

#include "search/page_parser.h"
#include "search/verdict.h"

namespace strevo {

enum class EntryOutcome {
    kept,          // 保留
    repeat,        // 重复: the address was kept already
    other_family,  // 类型不符: not of the address family the run keeps
    dead,          // 无效: the probe said no
    skipped,       // 跳过: not a stream address
    not_chosen,    // 落选: kept, but others of its channel played better (best per channel)
    not_in_lineup,  // 不在清单: its name is no channel of the lineup
    no_source,      // 无源: a lineup channel that kept no source (a row of its own, no entry)
};

// Why an entry was skipped.
enum class SkipCause { none, not_a_stream };

struct EntryReport {
    int number = 0;  // among the entries found, from 1
    int page = 0;    // the result page it was found on, from 1
    SourceEntry entry;
    EntryOutcome outcome = EntryOutcome::kept;
    SkipCause skip_cause = SkipCause::none;
    std::optional<ProbeVerdict> probe;  // when it was probed
    int best_per_channel = 0;           // not_chosen: how many of its channel were kept
};

// The whole file, header row first; `measured`: with the media step's four columns after the
// nine.
std::string report_file_text(const std::vector<EntryReport>& rows, bool measured = false);

// Where a lineup run's row belongs: the group and the lineup channel (code page 936), both
// empty for an entry that belongs to no channel of the lineup.
struct LineupPlace {
    std::string group;
    std::string channel;
};

// A lineup run's file: the columns 分组 and 清单频道 before those of report_file_text; rows
// and places side by side.
std::string lineup_report_file_text(const std::vector<EntryReport>& rows, const std::vector<LineupPlace>& places,
                                    bool measured = false);

// One field as RFC 4180 writes it, made safe for a spreadsheet first: a field that starts
// like a formula (= + - @, or a tab or carriage return before one) gets a leading
// apostrophe, which spreadsheets show as text.
std::string csv_field(std::string_view utf8);

// Why a probe said no, in plain words for the report; empty for a yes.
std::string probe_failure_text(const ProbeVerdict& verdict);

}  // namespace strevo
