// The sample lineup searched by both programs: the window's run and strevo-cli's write the
// same files for the same settings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

#include "app/cli/unattended.h"
#include "demo_site.h"
#include "platform/run_directory.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/read_file.h"
#include "support/workbook_cells.h"

namespace strevo {
namespace {

namespace fs = std::filesystem;

// The report without the columns that measure time, which no two runs share.
std::string report_without(const fs::path& file, std::initializer_list<size_t> apart) {
    std::string kept;
    std::istringstream lines(test::read_file(file));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        size_t column = 0;
        for (std::string field; std::getline(fields, field, ','); ++column) {
            kept += (std::find(apart.begin(), apart.end(), column) != apart.end() ? std::string() : field) + ",";
        }
        kept += "\n";
    }
    return kept;
}

// The window's core copied into a folder of its own writes beside itself, as the window does;
// strevo-cli, beside it, writes where --out says. Both probe, with the window's other settings, one after
// the other: the demo's relay serves only a few clients at once, and a busy answer would make
// a source dead in one run and not in the other.
TEST(LineupPrograms, TheWindowWritesWhatStrevoCliWritesForTheSampleLineup) {
    demo::DemoSite site;
    ASSERT_TRUE(site.start({.port = 0}));
    const fs::path folder = fs::temp_directory_path() / test::utf8_path("strevo lineup 清单 " + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    // Each program places its spreadsheet library beside itself and removes it when it ends:
    // run from the build's folder, on Windows it would remove the library the build made.
    fs::copy_file(run_directory() / STREVO_WINDOW_CORE_NAME, folder / STREVO_WINDOW_CORE_NAME);
    fs::copy_file(run_directory() / STREVO_CLI_NAME, folder / STREVO_CLI_NAME);
    const std::string lineup = test::utf8_of(run_directory() / test::utf8_path("频道清单.txt"));
    const fs::path window_out = folder / test::utf8_path("整理好的直播源");
    const fs::path cli_out = folder / "cli";

    const test::ChildResult window =
        test::run_child({.program = test::utf8_of(folder / STREVO_WINDOW_CORE_NAME),
                         .arguments = {"--site", site.base(), "--lineup", lineup, "--check"},
                         .environment = {{"STREVO_SITE", ""}}});
    ASSERT_EQ(window.exit_code, 0) << window.err;
    const test::ChildResult cli =
        test::run_child({.program = test::utf8_of(folder / STREVO_CLI_NAME),
                         .arguments = {"--site", site.base(), "--lineup", lineup, "--check", "--out", test::utf8_of(cli_out)},
                         .environment = {{"STREVO_SITE", ""}}});
    ASSERT_EQ(cli.exit_code, exit_files_written) << cli.err;

    EXPECT_TRUE(test::read_file(window_out / test::utf8_path("TXT直播源_频道清单_已检测.txt")).starts_with("央视频道,#genre#\r\n"));
    for (const std::string name : {"M3U直播源_频道清单_已检测.m3u", "TXT直播源_频道清单_已检测.txt"}) {
        const fs::path file = test::utf8_path(name);
        EXPECT_NE(test::read_file(window_out / file), "") << name;
        EXPECT_EQ(test::read_file(window_out / file), test::read_file(cli_out / file)) << name;
    }
    const fs::path report = test::utf8_path("报告_频道清单_已检测.csv");
    EXPECT_EQ(report_without(window_out / report, {10}), report_without(cli_out / report, {10}));  // 用时
    const fs::path workbook = test::utf8_path("Excel直播源_频道清单_已检测.xlsx");
    const std::optional<test::SheetRows> window_cells = test::workbook_cells(window_out / workbook);
    ASSERT_TRUE(window_cells && !window_cells->empty());
    EXPECT_EQ(window_cells, test::workbook_cells(cli_out / workbook));
    test::remove_when_released(folder);
}

}  // namespace
}  // namespace strevo
