// strevo-cli run from a shell, its standard error a terminal that a person watches.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <future>

#include "platform/run_directory.h"
#include "support/child_process.h"
#include "support/read_file.h"
#include "support/search_site.h"

namespace strevo {
namespace {

namespace fs = std::filesystem;

// The walk over the entries is one line drawn again in its place, not a line for each; the
// other statuses are lines as in a log, and the files are the same either way.
TEST(Terminal, StrevoCliDrawsOneLineOfProgressOnATerminal) {
    test::StreamServer streams;
    test::SearchSite site({{"CCTV1", streams.at("/live/1.m3u8")},
                           {"CCTV2", streams.at("/bad/2.m3u8")},
                           {"CCTV3", streams.at("/live/3.m3u8")},
                           {"CCTV4", streams.at("/live/4.m3u8")}});
    const fs::path folder =
        fs::temp_directory_path() / ("strevo_terminal_" + std::to_string(getpid()));
    fs::remove_all(folder);
    const auto run = [&](bool on_terminal, const std::string& out) {
        return test::run_child(
            {.program = (run_directory() / STREVO_CLI_NAME).string(),
             .arguments = {"--site", site.base(), "--check", "--out", (folder / out).string()},
             .error_on_terminal = on_terminal});
    };
    // Side by side: the run on a terminal pauses a while once it has counted the pages, for
    // a person to read them.
    auto shown_run = std::async(std::launch::async, run, true, "terminal");
    const test::ChildResult logged = run(false, "log");
    const test::ChildResult shown = shown_run.get();
    ASSERT_EQ(shown.exit_code, 0) << shown.err;
    ASSERT_EQ(logged.exit_code, 0) << logged.err;

    EXPECT_THAT(logged.err, testing::HasSubstr("正在检测有效性并提取第 4 个，共 4 个···\n"));
    EXPECT_THAT(logged.err, testing::Not(testing::HasSubstr("已处理")));
    EXPECT_THAT(shown.err, testing::Not(testing::HasSubstr("正在检测有效性")));
    EXPECT_THAT(shown.err, testing::StartsWith("软件正在拼命提取总页数，请耐心等待···\n"));
    EXPECT_THAT(shown.err, testing::HasSubstr("\r已处理 0/4 · 已保留 0"));
    // Blanks may wipe out what a longer line before left.
    EXPECT_THAT(shown.err.substr(shown.err.rfind('\r')),
                testing::MatchesRegex("\r已处理 4/4 · 已保留 3（75%） *\n"
                                      "已完成，整理好的Excel、TXT及M3U文件已保存在运行目录下。\n"));
    for (const char* name : {"TXT直播源_CCTV_已检测.txt", "报告_CCTV_已检测.csv"}) {
        EXPECT_FALSE(test::read_file(folder / "terminal" / name).empty()) << name;
    }
    EXPECT_EQ(test::read_file(folder / "terminal" / "TXT直播源_CCTV_已检测.txt"),
              test::read_file(folder / "log" / "TXT直播源_CCTV_已检测.txt"));
    fs::remove_all(folder);
}

}  // namespace
}  // namespace strevo
