// The three output files of a run: the workbook rows, the playlist and the list, built
// record by record, then saved together.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/output_folder.h"
#include "output/xl_binding.h"
#include "results/kept_sources.h"

namespace strevo {

class RunOutput {
public:
    // The workbook is made with this library, which must outlive the output.
    explicit RunOutput(const XlLibrary& library) : book_(library) {}
    // Without a library: the playlist and the list only, the workbook is never made.
    RunOutput() = default;

    // Creates the book with its sheet "直播源数据", the four column widths and the header row;
    // `measured`: two columns more for what the media step measured.
    void start_workbook(bool measured = false);
    // Sheet row i (from 1), then the record's playlist entry and list line.
    void add_record(int i, const SourceEntry& record, const std::optional<MediaMeasure>& media = std::nullopt);
    // Every record in order, the playlist header first.
    void add_records(const std::vector<SourceEntry>& records);
    void add_sources(const std::vector<KeptSource>& sources);

    // A lineup run's files: the workbook with the column 分组 first, the playlist's entries
    // with the channel's lineup name and group, the list in groups ("分组名,#genre#", a blank
    // line between groups). Call in the lineup's order; the source's record carries the
    // lineup's name of its channel.
    void start_lineup_workbook(bool measured = false);
    void add_lineup_source(const std::string& group, const KeptSource& source);

    const std::string& playlist_text() const { return playlist_; }
    const std::string& list_text() const { return list_; }
    XlBook& book() { return book_; }

    // Saves the workbook, the playlist, the list and the report (its text given) as one set,
    // all or none, then releases the book. The file that could not be written, and why.
    std::optional<FileFailure> save(const OutputPaths& paths, std::string_view report);

  private:
    void write_cells(int i, int first_column, const SourceEntry& record, const std::optional<MediaMeasure>& media);

    XlBook book_;
    XlSheet sheet_;
    bool measured_ = false;
    std::string playlist_;
    std::string list_;
    int rows_ = 0;
    std::optional<std::string> group_;  // a lineup run's group written last
};

}  // namespace strevo
