#include "output/run_output.h"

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
};

const WorkbookTexts& texts() {
    static const WorkbookTexts all;
    return all;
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

void RunOutput::add_record(int i, const SourceEntry& record, const std::optional<MediaMeasure>& media) {
    sheet_.write_str(i, 0, record.channel);
    sheet_.write_str(i, 1, record.address);
    sheet_.write_str(i, 2, record.checked_at);
    sheet_.write_str(i, 3, record.resolution);
    if (measured_ && media) {
        sheet_.write_str(i, 4, picture_text(media->picture));
        sheet_.write_num(i, 5, static_cast<double>(speed_kilobytes(media->bytes_per_second)));
        if (media->pace) sheet_.write_num(i, 6, pace_rounded(*media->pace));
        sheet_.write_str(i, 7, media_kind_text(media->kind));
    }
    playlist_ += "#EXTINF:-1 ," + record.channel + "\r\n" + record.address + "\r\n";
    list_ += record.channel + "," + record.address + "\r\n";
}

void RunOutput::add_records(const std::vector<SourceEntry>& records) {
    playlist_ = "#EXTM3U\r\n";
    for (size_t i = 0; i < records.size(); ++i) add_record(static_cast<int>(i) + 1, records[i]);
}

void RunOutput::add_sources(const std::vector<KeptSource>& sources) {
    playlist_ = "#EXTM3U\r\n";
    for (size_t i = 0; i < sources.size(); ++i) add_record(static_cast<int>(i) + 1, sources[i].record, sources[i].media);
}

std::optional<FileFailure> RunOutput::save(const OutputPaths& paths, std::string_view report) {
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
             return book_.save(temporary) != 0 ? std::error_code() : book_.last_save_error();
         }},
        {paths.playlist, text(playlist)},
        {paths.list, text(list)},
        {paths.report, text(report)},
    };
    std::optional<FileFailure> failure = save_as_one_set(files);
    book_.release();
    return failure;
}

}  // namespace strevo
