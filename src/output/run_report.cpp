/*
 * Builds the run's report as UTF-8 CSV text: a header row; one row for each entry report, with its
 * outcome, reason, time and, after a media step, its measures; and, with a history, two change
 * columns plus a row for each source the site no longer lists. report_text lays out both kinds of
 * run, and in the lineup form each row starts with its group and lineup channel. Every field
 * passes through csv_field.
 */
#include "output/run_report.h"

#include <array>
#include <span>
#include <vector>

#include "output/measure_texts.h"
#include "text/code_page.h"
#include "text/control_characters.h"

namespace strevo {
namespace {

// The report is written in UTF-8 as it is built, so its own words stay UTF-8 here.
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
constexpr std::string_view line_end = "\r\n";
// The nine columns every row has of its own; the measure columns follow them in a measured run,
// and the history columns close the row.
constexpr std::array<std::string_view, 9> headers = {
    "序号", "页", "电视台", "直播源", "验证时间", "清晰度", "结果", "原因", "用时(毫秒)"};
constexpr std::array<std::string_view, 2> lineup_headers = {"分组", "清单频道"};
constexpr std::array<std::string_view, 5> measure_headers = {"实测分辨率", "速度(KB/s)", "播放倍速", "首包用时(毫秒)",
                                                             "媒体"};
constexpr std::array<std::string_view, 2> history_headers = {"变化", "近10次"};
constexpr std::string_view vanished_text = "消失";

std::string_view outcome_text(EntryOutcome outcome) {
    switch (outcome) {
        case EntryOutcome::kept: return "保留";
        case EntryOutcome::repeat: return "重复";
        case EntryOutcome::other_family: return "类型不符";
        case EntryOutcome::dead: return "无效";
        case EntryOutcome::skipped: return "跳过";
        case EntryOutcome::not_chosen: return "落选";
        case EntryOutcome::not_in_lineup: return "不在清单";
        case EntryOutcome::no_source: return "无源";
    }
    // Reached for a value that no case names; the field stays empty.
    return {};
}

std::string_view skip_text(SkipCause cause) {
    switch (cause) {
        case SkipCause::not_a_stream: return "不是直播源地址";
        case SkipCause::none: break;
    }
    return {};
}

// The 原因 column: a skip gives its cause, a dead source with a probe gives its probe failure, and a
// source not chosen gives how many better ones its channel kept (3 gives "本台已保留 3 个更好的源"); any
// other outcome leaves it empty.
std::string reason_of(const EntryReport& row) {
    if (row.outcome == EntryOutcome::skipped) return std::string(skip_text(row.skip_cause));
    if (row.outcome == EntryOutcome::dead && row.probe) return probe_failure_text(*row.probe);
    if (row.outcome == EntryOutcome::not_chosen) return "本台已保留 " + std::to_string(row.best_per_channel) + " 个更好的源";
    return {};
}

// The media step's measures, where it read media.
std::array<std::string, measure_headers.size()> measures_of(const EntryReport& row) {
    // Without a media reading, all five measure fields are empty strings, so the row keeps its
    // width.
    if (!row.probe || !row.probe->media) return {};
    const MediaMeasure& m = *row.probe->media;
    return {picture_text(m.picture), speed_text(m.bytes_per_second), pace_text(m.pace),
            std::to_string(m.first_byte.count()), media_kind_text(m.kind)};
}

std::string_view change_text(SourceChange change) {
    switch (change) {
        case SourceChange::fresh: return "新";
        case SourceChange::back: return "恢复";
        case SourceChange::dropped: return "失效";
        case SourceChange::same: break;
    }
    return {};
}

std::string recent_text(const RecentRecord& recent) {
    return std::to_string(recent.kept) + "/" + std::to_string(recent.listed);
}

// A source the site no longer lists: no place in this run's listing, no probe; the fields
// it had the last time it was kept.
std::vector<std::string> vanished_fields(const VanishedSource& row, size_t columns) {
    // Nine fields in row_fields' order: number, page, reason and time are empty, and 结果 says 消失.
    std::vector<std::string> fields = {"", "", text_to_utf8(row.entry.channel), text_to_utf8(row.entry.address),
                                       text_to_utf8(row.entry.checked_at), text_to_utf8(row.entry.resolution),
                                       std::string(vanished_text), "", ""};
    // columns counts the two history columns. With measures that is 16, so the nine fields are
    // padded to 14, the five measure fields empty, before 变化 (empty) and 近10次 go on.
    fields.resize(columns - history_headers.size());
    fields.insert(fields.end(), {"", recent_text(row.recent)});
    return fields;
}

bool starts_like_formula(std::string_view field) {
    // A field that starts with =, +, -, @, tab or CR gets a leading single quote, so a spreadsheet
    // does not read it as a formula: "-5" becomes "'-5".
    return !field.empty() && std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos;
}

bool needs_quotes(std::string_view field) {
    return field.find_first_of(",\"\r\n") != std::string_view::npos;
}

// A field the site wrote as a name, a time or a resolution, without the control characters
// that would reach a reader's terminal or cut the row for a line-based tool. The address
// stays as the site gave it: the row says why it was skipped.
std::string shown(std::string_view field) { return text_to_utf8(without_control_characters(field)); }

void add_row(std::string& file, const std::vector<std::string>& fields) {
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) file += ',';
        file += csv_field(fields[i]);
    }
    file += line_end;
}

}  // namespace

std::string csv_field(std::string_view utf8) {
    // The quote goes in before the quoting check, so the check and the doubling see the final
    // text.
    std::string field = starts_like_formula(utf8) ? "'" + std::string(utf8) : std::string(utf8);
    if (!needs_quotes(field)) return field;
    std::string quoted = "\"";
    for (const char c : field) {
        // A double quote inside is doubled: a"b becomes "a""b".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string probe_failure_text(const ProbeVerdict& verdict) {
    switch (verdict.failure) {
        case ProbeFailure::none: return {};
        case ProbeFailure::refused: return "连接被拒绝";
        case ProbeFailure::timed_out: return "超时";
        case ProbeFailure::unresolved: return "无法解析主机";
        // Certificates are never checked, so this is the handshake itself, not a certificate.
        case ProbeFailure::tls: return "TLS 握手失败（未校验证书）";
        // The answer's status goes into the text, e.g. "HTTP 404".
        case ProbeFailure::http_status: return "HTTP " + std::to_string(verdict.status);
        case ProbeFailure::not_playlist: return "不是播放列表";
        case ProbeFailure::unsupported_scheme: return "不支持的协议";
        case ProbeFailure::closed: return "连接被关闭，没有回答";
        case ProbeFailure::cut_short: return "回答不完整";
        case ProbeFailure::too_many_redirects: return "重定向过多";
        case ProbeFailure::too_slow: return "回答太慢";
        case ProbeFailure::too_large: return "回答过大";
        case ProbeFailure::not_media: return "不是音视频";
        case ProbeFailure::below_bitrate: return "速度低于码率";
        case ProbeFailure::other: break;
    }
    // ProbeFailure::other, and any value no case names, reads as a general network error.
    return "网络错误";
}

namespace {

std::vector<std::string> header_fields(bool measured) {
    std::vector<std::string> header_row(headers.begin(), headers.end());
    if (measured) header_row.insert(header_row.end(), measure_headers.begin(), measure_headers.end());
    return header_row;
}

std::vector<std::string> row_fields(const EntryReport& row, bool measured) {
    if (row.outcome == EntryOutcome::no_source) {
        // A lineup channel without any source: every field is empty except 结果 (index 6), and the
        // row is as wide as the header, so the columns line up.
        std::vector<std::string> fields(header_fields(measured).size());
        fields[6] = outcome_text(row.outcome);
        return fields;
    }
    // The time in milliseconds is empty when the entry was never probed.
    std::vector<std::string> fields = {
        std::to_string(row.number), std::to_string(row.page), shown(row.entry.channel),
        text_to_utf8(row.entry.address), shown(row.entry.checked_at), shown(row.entry.resolution),
        std::string(outcome_text(row.outcome)), reason_of(row),
        row.probe ? std::to_string(row.probe->took.count()) : std::string()};
    if (measured) {
        for (std::string& measure : measures_of(row)) fields.push_back(std::move(measure));
    }
    return fields;
}

}  // namespace

// Outside forms of the outcome and reason texts, the same as the report's own.
std::string_view report_outcome_text(EntryOutcome outcome) { return outcome_text(outcome); }

std::string report_reason(const EntryReport& row) { return reason_of(row); }

namespace {

// The report: each row's own fields after `leading(i)` (the lineup's group and channel; none
// in a keyword run), then, with a history, 变化 and 近10次; then a 消失 row for each source
// the site no longer lists, its leading fields those of row rows.size() + j.
template <class Leading>
std::string report_text(std::span<const std::string_view> leading_headers, Leading leading,
                        const std::vector<EntryReport>& rows, bool measured, const ReportHistory* history) {
    // The text starts with the UTF-8 byte order mark, then the header row.
    std::string file(byte_order_mark);
    std::vector<std::string> header_row(leading_headers.begin(), leading_headers.end());
    for (std::string& field : header_fields(measured)) header_row.push_back(std::move(field));
    if (history) header_row.insert(header_row.end(), history_headers.begin(), history_headers.end());
    add_row(file, header_row);
    // Each row is the leading fields for index i, then its own fields, which are moved into place
    // rather than copied.
    const auto after_leading = [&](size_t i, std::vector<std::string> own) {
        std::vector<std::string> fields = leading(i);
        for (std::string& field : own) fields.push_back(std::move(field));
        return fields;
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        std::vector<std::string> fields = after_leading(i, row_fields(rows[i], measured));
        if (history) {
            // History rows pair with report rows by index; a row past the end of the history gets
            // two empty cells.
            const bool has_cells = i < history->rows.size();  // a lineup's 无源 rows have none
            fields.emplace_back(has_cells ? change_text(history->rows[i].change) : "");
            fields.push_back(has_cells ? recent_text(history->rows[i].recent) : "");
        }
        add_row(file, fields);
    }
    if (history) {
        // The vanished rows are sized to the own columns, history included, so they match the
        // header.
        const size_t own_columns = header_row.size() - leading_headers.size();
        for (size_t j = 0; j < history->vanished.size(); ++j) {
            // Their index continues after the report rows, so in a lineup run leading takes their
            // places from places[rows.size()] on.
            add_row(file, after_leading(rows.size() + j, vanished_fields(history->vanished[j], own_columns)));
        }
    }
    return file;
}

}  // namespace

std::string report_file_text(const std::vector<EntryReport>& rows, bool measured, const ReportHistory* history) {
    // A keyword run has no leading columns: leading gives an empty vector for every row.
    return report_text({}, [](size_t) { return std::vector<std::string>(); }, rows, measured, history);
}

std::string lineup_report_file_text(const std::vector<EntryReport>& rows, const std::vector<LineupPlace>& places,
                                    bool measured, const ReportHistory* history) {
    const auto place_fields = [&](size_t i) {
        // An index past the end of places, as for a vanished row without a place, gives an empty
        // group and channel.
        const LineupPlace place = i < places.size() ? places[i] : LineupPlace{};
        return std::vector<std::string>{text_to_utf8(place.group), text_to_utf8(place.channel)};
    };
    return report_text(lineup_headers, place_fields, rows, measured, history);
}

}  // namespace strevo
