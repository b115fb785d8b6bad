// Strevo processes side by side in one folder, as two cron lines at the same minute or the
// window open while strevo-cli runs: each ends as it would alone, every set of files that
// two of them write under the same names is the whole set of one of them, and once the last
// one has ended nothing of theirs is left beside the programs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/cli/unattended.h"
#include "platform/run_directory.h"
#include "support/child_process.h"
#include "support/read_file.h"
#include "support/search_site.h"

namespace strevo {
namespace {

namespace fs = std::filesystem;

// The CRC-32 of a member of a zip file (a workbook), from its central directory; none when
// there is no such member. It tells two workbooks' rows apart whatever their time stamps.
std::optional<uint32_t> zip_member_crc(const std::string& zip, std::string_view member) {
    const auto number = [&](size_t at, int bytes) {
        uint32_t value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = value << 8 | static_cast<unsigned char>(zip[at + i]);
        return value;
    };
    const size_t end = zip.rfind(std::string("PK\x05\x06", 4));
    if (end == std::string::npos || end + 22 > zip.size()) return std::nullopt;
    for (size_t at = number(end + 16, 4); at + 46 <= zip.size() && number(at, 4) == 0x02014b50;) {
        const size_t name_length = number(at + 28, 2);
        if (zip.compare(at + 46, name_length, member) == 0) return number(at + 16, 4);
        at += 46 + name_length + number(at + 30, 2) + number(at + 32, 2);
    }
    return std::nullopt;
}

struct Start {
    std::string program;
    std::vector<std::string> arguments;
};

class SideBySide : public testing::Test {
  protected:
    void SetUp() override { folder = programs_folder("strevo side by side 直播 "); }
    void TearDown() override {
        if (HasFailure()) return;
        for (const fs::path& made : folders) test::remove_when_released(made);
    }

    // A new folder holding the two programs, as a user copies them.
    fs::path programs_folder(const std::string& name) {
        const fs::path made = fs::temp_directory_path() / test::utf8_path(name + std::to_string(getpid()));
        fs::remove_all(made);
        fs::create_directories(made);
        for (const char* program : {STREVO_CLI_NAME, STREVO_WINDOW_CORE_NAME}) {
            fs::copy_file(run_directory() / program, made / program);
        }
        folders.push_back(made);
        return made;
    }

    Start cli(const test::SearchSite& site, const std::string& keyword) const {
        return cli_in(folder, site, keyword);
    }
    static Start cli_in(const fs::path& where, const test::SearchSite& site, const std::string& keyword) {
        return {test::utf8_of(where / STREVO_CLI_NAME),
                {"--site", site.base(), "--keyword", keyword}};
    }
    // The window's core searches for the window's keyword, CCTV.
    static Start window_core_in(const fs::path& where, const test::SearchSite& site) {
        return {test::utf8_of(where / STREVO_WINDOW_CORE_NAME), {"--site", site.base()}};
    }
    test::ChildResult run(const Start& start) const {
        return test::run_child({.program = start.program,
                                .arguments = start.arguments,
                                .environment = {{"STREVO_SITE", ""}}});
    }
    // Both at once, the second a little after the first, so that one starts or ends while the
    // other places, saves or removes its files.
    std::pair<test::ChildResult, test::ChildResult> pair(const Start& first, const Start& second,
                                                         std::chrono::milliseconds later) const {
        auto one = std::async(std::launch::async, [&] { return run(first); });
        std::this_thread::sleep_for(later);
        auto other = std::async(std::launch::async, [&] { return run(second); });
        return {one.get(), other.get()};
    }

    // Whose set the files of a keyword are: "A" or "B" when all four are that site's, else
    // what each file says.
    std::string set_of(const fs::path& where, const std::string& keyword) const {
        const fs::path out = where / test::utf8_path("整理好的直播源");
        const auto site_of = [](const std::string& text, const std::string& marker_a,
                                const std::string& marker_b) {
            return text.find(marker_a) != std::string::npos   ? std::string("A")
                   : text.find(marker_b) != std::string::npos ? std::string("B")
                                                              : std::string("?");
        };
        const std::string parts[] = {
            site_of(test::read_file(out / test::utf8_path("TXT直播源_" + keyword + "_未检测.txt")),
                    "ALPHA1,", "BETA1,"),
            site_of(test::read_file(out / test::utf8_path("M3U直播源_" + keyword + "_未检测.m3u")),
                    ",ALPHA1\r\n", ",BETA1\r\n"),
            // The first row: the report of a later run lists an earlier run's sources too (消失).
            site_of(test::read_file(out / test::utf8_path("报告_" + keyword + "_未检测.csv")),
                    "\n1,1,ALPHA1,", "\n1,1,BETA1,"),
            workbook_of(
                test::read_file(out / test::utf8_path("Excel直播源_" + keyword + "_未检测.xlsx"))),
        };
        for (const std::string& part : parts) {
            if (part != parts[0]) return parts[0] + parts[1] + parts[2] + parts[3];
        }
        return parts[0];
    }
    std::string workbook_of(const std::string& workbook) const {
        const std::optional<uint32_t> rows = zip_member_crc(workbook, "xl/sharedStrings.xml");
        if (rows && rows == workbook_rows[0]) return "A";
        if (rows && rows == workbook_rows[1]) return "B";
        return "?";
    }
    std::optional<uint32_t> workbook_rows[2];

    std::set<std::string> names_in(const fs::path& where) const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(where))
            names.insert(test::utf8_of(entry.path().filename()));
        return names;
    }

    // What is in the folder once the programs' clean-up scripts, which go on for a moment
    // after the last program has ended, have left what they are to leave.
    std::set<std::string> names_left_in(const fs::path& where, const std::set<std::string>& expected) const {
        for (int i = 0; i < 200 && names_in(where) != expected; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        return names_in(where);
    }

    test::StreamServer streams;
    // Two sites that list other channels: each file says which one it came from.
    test::SearchSite site_a{
        {{"ALPHA1", streams.at("/live/1.m3u8")}, {"ALPHA2", streams.at("/live/2.m3u8")}}};
    test::SearchSite site_b{{{"BETA1", streams.at("/live/3.m3u8")},
                             {"BETA2", streams.at("/live/4.m3u8")},
                             {"BETA3", streams.at("/live/5.m3u8")}}};
    test::SearchSite no_results{{}};
    fs::path folder;
    std::vector<fs::path> folders;  // removed at the end when the test passed
};

TEST_F(SideBySide, EachRunEndsAsAloneAndASetIsWholeAndOneRuns) {
    // Other keywords: each run's own set, whole. These sets also tell the two sites'
    // workbooks apart.
    const auto [cctv, satellite] =
        pair(cli(site_a, "CCTV"), cli(site_b, "卫视"), std::chrono::milliseconds(0));
    ASSERT_EQ(cctv.exit_code, exit_files_written) << cctv.err;
    ASSERT_EQ(satellite.exit_code, exit_files_written) << satellite.err;
    const fs::path out = folder / test::utf8_path("整理好的直播源");
    workbook_rows[0] =
        zip_member_crc(test::read_file(out / test::utf8_path("Excel直播源_CCTV_未检测.xlsx")),
                       "xl/sharedStrings.xml");
    workbook_rows[1] =
        zip_member_crc(test::read_file(out / test::utf8_path("Excel直播源_卫视_未检测.xlsx")),
                       "xl/sharedStrings.xml");
    ASSERT_TRUE(workbook_rows[0] && workbook_rows[1] && workbook_rows[0] != workbook_rows[1]);
    EXPECT_EQ(set_of(folder, "CCTV"), "A");
    EXPECT_EQ(set_of(folder, "卫视"), "B");

    // The same keyword, from strevo-cli twice and from the window's core beside strevo-cli,
    // one a little after the other each time. Each round has a copy of this folder, files
    // and all, so the rounds run at once: the window pauses a while after it has counted the
    // pages, and one round after the other would pay that pause once per round.
    constexpr int rounds = 4;
    std::vector<fs::path> round_folders;
    for (int round = 0; round < rounds; ++round) {
        const fs::path copy = programs_folder("strevo side by side 直播 round " + std::to_string(round) + " ");
        fs::copy(out, copy / test::utf8_path("整理好的直播源"));
        round_folders.push_back(copy);
    }
    std::vector<std::future<std::pair<test::ChildResult, test::ChildResult>>> runs;
    for (int round = 0; round < rounds; ++round) {
        const fs::path& where = round_folders[static_cast<size_t>(round)];
        const Start first = round % 2 == 0 ? cli_in(where, site_a, "CCTV") : window_core_in(where, site_a);
        const Start second = cli_in(where, site_b, "CCTV");
        runs.push_back(std::async(std::launch::async, [this, first, second, round] {
            return pair(first, second, std::chrono::milliseconds(200 * (round / 2)));
        }));
    }
    const std::set<std::string> programs_and_files = {STREVO_CLI_NAME, STREVO_WINDOW_CORE_NAME,
                                                      "整理好的直播源"};
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        const fs::path& where = round_folders[static_cast<size_t>(round)];
        const auto [a, b] = runs[static_cast<size_t>(round)].get();
        EXPECT_EQ(a.exit_code, exit_files_written) << a.err;
        EXPECT_EQ(b.exit_code, exit_files_written) << b.err;
        EXPECT_THAT(set_of(where, "CCTV"), testing::AnyOf("A", "B"));
        EXPECT_EQ(set_of(where, "卫视"), "B");
        EXPECT_EQ(names_in(where / test::utf8_path("整理好的直播源")),
                  (std::set<std::string>{"Excel直播源_CCTV_未检测.xlsx", "M3U直播源_CCTV_未检测.m3u",
                                         "TXT直播源_CCTV_未检测.txt", "报告_CCTV_未检测.csv",
                                         "Excel直播源_卫视_未检测.xlsx", "M3U直播源_卫视_未检测.m3u",
                                         "TXT直播源_卫视_未检测.txt", "报告_卫视_未检测.csv",
                                         "strevo-history.sqlite"}));
        EXPECT_EQ(names_left_in(where, programs_and_files), programs_and_files);
    }
    EXPECT_EQ(names_left_in(folder, programs_and_files), programs_and_files);
}

// Runs that end at once (no results) started back to back in two streams: every start
// meets another's start, end or clean-up script, and each ends as it would alone. After the
// last one, only the programs are left.
TEST_F(SideBySide, RunsBackToBackLeaveNothingBehind) {
    const auto stream = [&](const Start& start) {
        std::vector<int> codes;
        for (int i = 0; i < 8; ++i) codes.push_back(run(start).exit_code);
        return codes;
    };
    auto one = std::async(std::launch::async, stream, cli(no_results, "CCTV"));
    auto other = std::async(std::launch::async, stream, cli(no_results, "卫视"));
    const std::vector<int> all_no_results(8, exit_no_results);
    EXPECT_EQ(one.get(), all_no_results);
    EXPECT_EQ(other.get(), all_no_results);

    const std::set<std::string> programs = {STREVO_CLI_NAME, STREVO_WINDOW_CORE_NAME};
    EXPECT_EQ(names_left_in(folder, programs), programs);
}

}  // namespace
}  // namespace strevo
