/*
 * Builds a run's outputs side by side: each record becomes a workbook row, a playlist entry and a
 * list line, which are held as text until save hands them, with the report, to save_as_one_set. A
 * keyword run calls start_workbook, then add_records or add_sources. A lineup run calls
 * start_lineup_workbook, then add_lineup_source in lineup order. measured_, set by either start
 * call, decides whether write_cells fills the four measure columns.
 */
#include "output/run_output.h"

#include <algorithm>

#include "output/measure_texts.h"
#include "text/code_page.h"

namespace strevo {
namespace {

// The workbook's own texts; what the user is told comes from the table of user texts.
struct WorkbookTexts {
    std::string sheet_name = gbk("直播源数据");
    std::string headers[4] = {gbk("电视台"), gbk("直播源"), gbk("验证时间"), gbk("清晰度")};
    // With the media step, what it measured; the speed and the pace as numbers, to sort by.
    std::string measure_headers[4] = {gbk("实测分辨率"), gbk("速度(KB/s)"), gbk("播放倍速"), gbk("媒体")};
    // A lineup run's first column.
    std::string group_header = gbk("分组");
};

// Built on first use and shared by every output, so each gbk conversion runs once.
const WorkbookTexts& texts() {
    static const WorkbookTexts all;
    return all;
}

// A playlist attribute's value ends at its next double quote: one inside a name becomes a
// single quote, so the name does not cut the line's attributes short.
std::string attribute(std::string value) {
    // A channel named A"B is written as A'B inside tvg-name.
    std::replace(value.begin(), value.end(), '"', '\'');
    return value;
}

}  // namespace

void RunOutput::start_workbook(bool measured) {
    measured_ = measured;
    book_.create(XlBookKind::xml);
    std::string name = texts().sheet_name;
    book_.add_sheet(name);
    sheet_ = book_.get_sheet(0);
    sheet_.set_col("A:A", 11.0);
    sheet_.set_col("B:B", 80.0);
    sheet_.set_col("C:C", 11.0);
    sheet_.set_col("D:D", 20.0);
    for (int col = 0; col < 4; ++col) sheet_.write_str(0, col, texts().headers[col]);
    if (!measured_) return;
    sheet_.set_col("E:E", 12.0);
    sheet_.set_col("F:F", 11.0);
    sheet_.set_col("G:H", 9.0);
    for (int col = 0; col < 4; ++col) sheet_.write_str(0, 4 + col, texts().measure_headers[col]);
}

void RunOutput::write_cells(int i, int first_column, const SourceEntry& record,
                            const std::optional<MediaMeasure>& media) {
    // first_column is 0 in a keyword run, and 1 in a lineup run, where column A holds the group.
    const int c = first_column;
    sheet_.write_str(i, c + 0, record.channel);
    sheet_.write_str(i, c + 1, record.address);
    sheet_.write_str(i, c + 2, record.checked_at);
    sheet_.write_str(i, c + 3, record.resolution);
    // Measure cells stay blank without the media step or for a record it did not measure, and the
    // pace cell stays blank without a pace.
    if (measured_ && media) {
        sheet_.write_str(i, c + 4, picture_text(media->picture));
        sheet_.write_num(i, c + 5, static_cast<double>(speed_kilobytes(media->bytes_per_second)));
        if (media->pace) sheet_.write_num(i, c + 6, pace_rounded(*media->pace));
        sheet_.write_str(i, c + 7, media_kind_text(media->kind));
    }
}

void RunOutput::add_record(int i, const SourceEntry& record, const std::optional<MediaMeasure>& media) {
    write_cells(i, 0, record, media);
    // The playlist header must already be in place; add_records and add_sources set it before the
    // first record.
    playlist_ += "#EXTINF:-1 ," + record.channel + "\r\n" + record.address + "\r\n";
    list_ += record.channel + "," + record.address + "\r\n";
}

void RunOutput::add_records(const std::vector<SourceEntry>& records) {
    playlist_ = "#EXTM3U\r\n";
    // Row 0 holds the headers, so record i goes to sheet row i + 1.
    for (size_t i = 0; i < records.size(); ++i) add_record(static_cast<int>(i) + 1, records[i]);
}

void RunOutput::add_sources(const std::vector<KeptSource>& sources) {
    playlist_ = "#EXTM3U\r\n";
    for (size_t i = 0; i < sources.size(); ++i) add_record(static_cast<int>(i) + 1, sources[i].record, sources[i].media);
}

void RunOutput::start_lineup_workbook(bool measured) {
    measured_ = measured;
    book_.create(XlBookKind::xml);
    std::string name = texts().sheet_name;
    book_.add_sheet(name);
    sheet_ = book_.get_sheet(0);
    const struct {
        const char* range;
        double width;
    } widths[] = {{"A:A", 11.0}, {"B:B", 11.0}, {"C:C", 80.0}, {"D:D", 11.0}, {"E:E", 20.0}, {"F:F", 12.0}, {"G:G", 11.0}, {"H:I", 9.0}};
    const int columns = measured_ ? 8 : 5;
    for (int col = 0; col < columns; ++col) sheet_.set_col(widths[col].range, widths[col].width);
    sheet_.write_str(0, 0, texts().group_header);
    for (int col = 0; col < 4; ++col) sheet_.write_str(0, 1 + col, texts().headers[col]);
    if (!measured_) return;
    for (int col = 0; col < 4; ++col) sheet_.write_str(0, 5 + col, texts().measure_headers[col]);
}

void RunOutput::add_lineup_source(const std::string& group, const KeptSource& source) {
    // The first source starts the playlist; rows_ then numbers the sheet rows from 1.
    if (rows_ == 0) playlist_ = "#EXTM3U\r\n";
    const int i = ++rows_;
    sheet_.write_str(i, 0, group);
    write_cells(i, 1, source.record, source.media);
    const SourceEntry& record = source.record;
    playlist_ += "#EXTINF:-1 tvg-name=\"" + attribute(record.channel) + "\" group-title=\"" + attribute(group) + "\"," +
                 record.channel +
                 "\r\n" + record.address + "\r\n";
    // group_ is empty before the first source, so the first group gets no blank line before it; a
    // group that comes back after another one gets a second header.
    if (group_ != group) {
        if (group_) list_ += "\r\n";
        list_ += group + ",#genre#\r\n";
        group_ = group;
    }
    list_ += record.channel + "," + record.address + "\r\n";
}

std::optional<FileFailure> RunOutput::save(const OutputPaths& paths, std::string_view report) {
    // The writers below hold views into these locals, which live until save_as_one_set returns.
    const std::string playlist = text_to_utf8(playlist_);
    const std::string list = text_to_utf8(list_);
    const auto text = [](std::string_view bytes) {
        return [bytes](const std::filesystem::path& temporary) {
            return write_new_file(temporary, bytes);
        };
    };
    const SetFile files[] = {
        {paths.workbook,
         [this](const std::filesystem::path& temporary) {
             // A nonzero return from save means the book was written; otherwise the book's last
             // save error is the cause that comes back.
             return book_.save(temporary) != 0 ? std::error_code() : book_.last_save_error();
         }},
        {paths.playlist, text(playlist)},
        {paths.list, text(list)},
        {paths.report, text(report)},
    };
    std::optional<FileFailure> failure = save_as_one_set(files);
    // Released whether or not the set was saved.
    book_.release();
    return failure;
}

}  // namespace strevo
