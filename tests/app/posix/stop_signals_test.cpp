// strevo-cli asked to stop from outside, as cron, a terminal or a pipe does it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <thread>

#include "platform/run_directory.h"
#include "support/child_process.h"
#include "support/read_file.h"
#include "support/search_site.h"
#include "support/test_servers.h"

namespace strevo {
namespace {

namespace fs = std::filesystem;

class StopRequests : public testing::Test {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("strevo_stop_" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        program = folder / STREVO_CLI_NAME;
        fs::copy_file(run_directory() / STREVO_CLI_NAME, program);
    }
    // The program's clean-up script may still be removing itself.
    void TearDown() override { test::remove_when_released(folder); }

    // Once its clean-up script is done, only the program is left.
    bool only_the_program_soon() const {
        const auto count = [&] {
            return std::distance(fs::directory_iterator(folder), fs::directory_iterator());
        };
        for (int i = 0; i < 200 && count() != 1; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        return count() == 1;
    }

    fs::path folder;
    fs::path program;
};

// Stopped while it waits for a site that never answers: the run ends with 128 + the
// signal's number, writes no file, and its library and script are gone.
TEST_F(StopRequests, ASignalEndsTheRunWithItsCodeAndLeavesNothing) {
    test::RawServer silent([](const std::string&) { return std::nullopt; });
    const struct {
        int signal_number;
        int exit_code;
    } cases[] = {{SIGTERM, 143}, {SIGINT, 130}, {SIGHUP, 129}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal_number);
        const test::ChildResult result = test::run_child(
            {.program = program.string(),
             .arguments = {"--site", "https://127.0.0.1:" + std::to_string(silent.port())},
             .environment = {{"STREVO_SITE", ""}},
             .stop_when_told = "软件正在拼命提取总页数",
             .stop_signal = c.signal_number});
        EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
        EXPECT_TRUE(only_the_program_soon());
        silent.release_held();
    }
}

// A reader of its output that goes away after the first line (`strevo-cli 2>&1 | head -1`)
// does not end the run: it writes its files and ends with 0.
TEST_F(StopRequests, AReaderThatGoesAwayDoesNotEndTheRun) {
    test::StreamServer streams;
    test::SearchSite site({{"CCTV1", streams.at("/live/1.m3u8")}});
    const test::ChildResult result =
        test::run_child({.program = "/bin/bash",
                         .arguments = {"-c",
                                       "\"$0\" --site \"$1\" 2>&1 | head -n 1 >/dev/null; echo "
                                       "\"exit ${PIPESTATUS[0]}\" >&2",
                                       program.string(), site.base()},
                         .environment = {{"STREVO_SITE", ""}}});
    EXPECT_EQ(result.err, "exit 0\n");
    EXPECT_EQ(test::read_file(folder / "整理好的直播源" / "TXT直播源_CCTV_未检测.txt"),
              "CCTV1," + streams.at("/live/1.m3u8") + "\r\n");
}

}  // namespace
}  // namespace strevo
