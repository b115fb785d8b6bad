#include "output/run_report.h"

#include <array>
#include <vector>

#include "output/measure_texts.h"
#include "text/code_page.h"

namespace strevo {
namespace {

// The report is written in UTF-8 as it is built, so its own words stay UTF-8 here.
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
constexpr std::string_view line_end = "\r\n";
constexpr std::array<std::string_view, 9> headers = {
    "序号", "页", "电视台", "直播源", "验证时间", "清晰度", "结果", "原因", "用时(毫秒)"};
constexpr std::array<std::string_view, 2> lineup_headers = {"分组", "清单频道"};
constexpr std::array<std::string_view, 4> measure_headers = {"实测分辨率", "速度(KB/s)", "首包用时(毫秒)", "媒体"};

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
    return {};
}

std::string_view skip_text(SkipCause cause) {
    switch (cause) {
        case SkipCause::not_a_stream: return "不是直播源地址";
        case SkipCause::none: break;
    }
    return {};
}

std::string reason_of(const EntryReport& row) {
    if (row.outcome == EntryOutcome::skipped) return std::string(skip_text(row.skip_cause));
    if (row.outcome == EntryOutcome::dead && row.probe) return probe_failure_text(*row.probe);
    if (row.outcome == EntryOutcome::not_chosen) return "本台已保留 " + std::to_string(row.best_per_channel) + " 个更好的源";
    return {};
}

// The media step's measures, where it read media.
std::array<std::string, measure_headers.size()> measures_of(const EntryReport& row) {
    if (!row.probe || !row.probe->media) return {};
    const MediaMeasure& m = *row.probe->media;
    return {picture_text(m.picture), speed_text(m.bytes_per_second), std::to_string(m.first_byte.count()),
            media_kind_text(m.kind)};
}

bool starts_like_formula(std::string_view field) {
    return !field.empty() && std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos;
}

bool needs_quotes(std::string_view field) {
    return field.find_first_of(",\"\r\n") != std::string_view::npos;
}

void add_row(std::string& file, const std::vector<std::string>& fields) {
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) file += ',';
        file += csv_field(fields[i]);
    }
    file += line_end;
}

}  // namespace

std::string csv_field(std::string_view utf8) {
    std::string field = starts_like_formula(utf8) ? "'" + std::string(utf8) : std::string(utf8);
    if (!needs_quotes(field)) return field;
    std::string quoted = "\"";
    for (const char c : field) {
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
        case ProbeFailure::http_status: return "HTTP " + std::to_string(verdict.status);
        case ProbeFailure::not_playlist: return "不是播放列表";
        case ProbeFailure::unsupported_scheme: return "不支持的协议";
        case ProbeFailure::closed: return "连接被关闭，没有回答";
        case ProbeFailure::too_many_redirects: return "重定向过多";
        case ProbeFailure::too_slow: return "回答太慢";
        case ProbeFailure::too_large: return "回答过大";
        case ProbeFailure::not_media: return "不是音视频";
        case ProbeFailure::below_bitrate: return "速度低于码率";
        case ProbeFailure::other: break;
    }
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
        std::vector<std::string> fields(header_fields(measured).size());
        fields[6] = outcome_text(row.outcome);
        return fields;
    }
    std::vector<std::string> fields = {
        std::to_string(row.number), std::to_string(row.page), text_to_utf8(row.entry.channel),
        text_to_utf8(row.entry.address), text_to_utf8(row.entry.checked_at), text_to_utf8(row.entry.resolution),
        std::string(outcome_text(row.outcome)), reason_of(row),
        row.probe ? std::to_string(row.probe->took.count()) : std::string()};
    if (measured) {
        for (std::string& measure : measures_of(row)) fields.push_back(std::move(measure));
    }
    return fields;
}

}  // namespace

std::string report_file_text(const std::vector<EntryReport>& rows, bool measured) {
    std::string file(byte_order_mark);
    add_row(file, header_fields(measured));
    for (const EntryReport& row : rows) add_row(file, row_fields(row, measured));
    return file;
}

std::string lineup_report_file_text(const std::vector<EntryReport>& rows, const std::vector<LineupPlace>& places,
                                    bool measured) {
    std::string file(byte_order_mark);
    std::vector<std::string> header_row(lineup_headers.begin(), lineup_headers.end());
    for (std::string& field : header_fields(measured)) header_row.push_back(std::move(field));
    add_row(file, header_row);
    for (size_t i = 0; i < rows.size(); ++i) {
        const LineupPlace place = i < places.size() ? places[i] : LineupPlace{};
        std::vector<std::string> fields = {text_to_utf8(place.group), text_to_utf8(place.channel)};
        for (std::string& field : row_fields(rows[i], measured)) fields.push_back(std::move(field));
        add_row(file, fields);
    }
    return file;
}

}  // namespace strevo
