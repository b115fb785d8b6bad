// Writes sample output into a folder for read_back.py: a workbook made through the
// binding's edge cases, and a run's three files for a keyword with Chinese characters.
#include <cstdio>
#include <string>

#include "output/run_output.h"
#include "platform/file_path.h"
#include "support/built_library.h"
#include "text/code_page.h"

using namespace strevo;

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::filesystem::path folder = path_from_utf8(argv[1]);

    XlBook book(test::built_library());
    book.create(XlBookKind::xml);
    std::string name = "Cols";
    XlSheet sheet = book.add_sheet(name);
    sheet.set_col("a:c", 5.0);
    sheet.set_col("E", 7.0);
    sheet.set_col(gbk("Ｇ：ｈ"), 9.0);
    sheet.write_str(0, 0, gbk("中文"));
    sheet.write_str(2, 3, "x");
    book.add_sheet(name);  // taken: becomes Sheet2
    if (book.save(folder / "binding") == 0) return 1;

    RunOutput output(test::built_library());
    output.start_workbook();
    output.add_records({{gbk("湖南卫视"), "http://[::1]:80/live/1.m3u8", "2026-12-10", "1920x1080"},
                        {gbk("未知"), "http://1.2.3.4/x", "2026-12-09", gbk("未知")}});
    const std::filesystem::path output_folder = strevo::output_folder(folder);
    create_folder_path(output_folder);
    if (output.save(output_paths(output_folder, gbk("卫视"), true), "report\r\n")) return 1;

    // A measured run: a video, an audio stream and a video whose size was not found.
    RunOutput measured(test::built_library());
    measured.start_workbook(true);
    measured.add_sources({
        {{gbk("甲"), "http://a/1.ts", "2026-12-10", "1080"},
         MediaMeasure{.kind = MediaKind::mpeg_ts, .picture = PictureSize{1920, 1080}, .bytes_per_second = 41054 * 1024, .pace = 1.64}},
        {{gbk("乙"), "http://a/2.aac", "2026-12-10", ""},
         MediaMeasure{.kind = MediaKind::adts, .bytes_per_second = 12 * 1024 + 500, .pace = 1.5}},
        {{gbk("丙"), "http://a/3.flv", "2026-12-10", ""}, MediaMeasure{.kind = MediaKind::flv, .bytes_per_second = 151 * 1024}},
    });
    return measured.save(output_paths(output_folder, gbk("测速"), true), "report\r\n") ? 1 : 0;
}
