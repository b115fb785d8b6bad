// strevo-cli as a scheduled job runs it: copied alone into a folder, started with options,
// judged by its files, its standard error and its exit code.
#include "app/cli/unattended.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <thread>
#include <vector>

#include "demo_site.h"
#include "platform/file_path.h"
#include "platform/program_files.h"
#include "platform/run_directory.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/search_site.h"

namespace strevo {
namespace {

namespace fs = std::filesystem;

class Unattended : public testing::Test {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / test::utf8_path("strevo cli 直播 " + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        program = folder / STREVO_CLI_NAME;
        fs::copy_file(run_directory() / STREVO_CLI_NAME, program);
    }
    void TearDown() override { test::remove_when_released(folder); }

    test::ChildResult run(std::vector<std::string> arguments) const {
        return test::run_child({.program = test::utf8_of(program),
                                .arguments = std::move(arguments),
                                .environment = {{"STREVO_SITE", ""}}});
    }
    // The runs at once, as separate processes started side by side; their results in order.
    std::vector<test::ChildResult> run_at_once(const std::vector<std::vector<std::string>>& argument_lists) const {
        std::vector<std::future<test::ChildResult>> runs;
        for (const auto& arguments : argument_lists)
            runs.push_back(std::async(std::launch::async, [this, arguments] { return run(arguments); }));
        std::vector<test::ChildResult> results;
        for (auto& r : runs) results.push_back(r.get());
        return results;
    }
    static std::set<std::string> names_in(const fs::path& where) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(where))
            names.insert(test::utf8_of(entry.path().filename()));
        return names;
    }
    std::string list(const std::string& name) const {
        return test::read_file(folder / test::utf8_path("整理好的直播源/" + name));
    }

    test::StreamServer streams;
    test::SearchSite site{{{"CCTV1", streams.at("/live/1.m3u8")}, {"CCTV2", streams.at("/bad/2.m3u8")}}};
    fs::path folder;
    fs::path program;
};

TEST_F(Unattended, WritesTheFilesAndTellsEachStatusOnStandardError) {
    const test::ChildResult result = run({"--site", site.base(), "--keyword", "CCTV", "--check"});
    EXPECT_EQ(result.exit_code, exit_files_written) << result.err;
    EXPECT_EQ(list("TXT直播源_CCTV_已检测.txt"), "CCTV1," + streams.at("/live/1.m3u8") + "\r\n");
    EXPECT_TRUE(fs::exists(folder / test::utf8_path("整理好的直播源/报告_CCTV_已检测.csv")));
    const std::string newline = test::terminal_bytes("\n");
    EXPECT_THAT(result.err, testing::StartsWith(test::terminal_bytes("软件正在拼命提取总页数，请耐心等待···") + newline));
    EXPECT_THAT(result.err, testing::HasSubstr(test::terminal_bytes("正在检测有效性并提取第 2 个，共 2 个···")));
    EXPECT_THAT(result.err,
                testing::EndsWith(test::terminal_bytes("已完成，整理好的Excel、TXT及M3U文件已保存在运行目录下。") + newline));
    EXPECT_EQ(result.out, "");
    // The program's own files are gone once it has ended, as the window's are: its clean-up
    // script removes them a moment later (on Windows, a file the ending program still holds
    // goes when its last handle closes, after the script has deleted it).
    const auto entries = [&] { return std::distance(fs::directory_iterator(folder), fs::directory_iterator()); };
    for (int i = 0; i < 100 && entries() != 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(entries(), 2);  // the program and the folder of its files
}

// The run history: a second run reports what changed; one that cannot record itself says so
// on standard error and ends as it would have; --no-history leaves the file as it is.
TEST_F(Unattended, RecordsItsRunsUnlessToldNotToAndTellsWhyItCouldNot) {
    const std::vector<std::string> search = {"--site", site.base(), "--keyword", "CCTV", "--check"};
    const fs::path history = folder / test::utf8_path("整理好的直播源") / "strevo-history.sqlite";
    ASSERT_EQ(run(search).exit_code, exit_files_written);
    const test::ChildResult second = run(search);
    EXPECT_EQ(second.exit_code, exit_files_written);
    EXPECT_THAT(second.err, testing::EndsWith(test::terminal_bytes("保存在运行目录下。 新 0 · 失效 0 · 消失 0\n")));

    const std::string recorded = test::read_file(history);
    std::vector<std::string> without = search;
    without.push_back("--no-history");
    const test::ChildResult untouched = run(without);
    EXPECT_EQ(untouched.exit_code, exit_files_written);
    EXPECT_THAT(untouched.err, testing::EndsWith(test::terminal_bytes("保存在运行目录下。\n")));
    EXPECT_EQ(test::read_file(history), recorded);

    fs::remove(history);
    fs::create_directory(history);
    const test::ChildResult blocked = run(search);
    EXPECT_EQ(blocked.exit_code, exit_files_written);
    EXPECT_THAT(blocked.err, testing::HasSubstr(test::terminal_bytes(
                                 "本次搜索没有记入运行记录 " + test::utf8_of(history) + "：那里有一个同名的文件夹。")));
}

// A run that keeps nothing leaves the files of an earlier run as they were.
TEST_F(Unattended, EndsWithAnExitCodeForEachOutcome) {
    ASSERT_EQ(run({"--site", site.base()}).exit_code, exit_files_written);
    const std::string earlier = list("TXT直播源_CCTV_未检测.txt");
    // A number of pages that the window would turn into a run of nothing is refused before
    // the site is asked: the report of the earlier run stays.
    const std::string earlier_report = list("报告_CCTV_未检测.csv");
    const int page_requests = site.page_requests();
    // Runs that do not depend on each other go at once.
    const std::string refused_pages[] = {"abc", "0", "-5"};
    std::vector<std::vector<std::string>> page_runs;
    for (const std::string& pages : refused_pages) page_runs.push_back({"--site", site.base(), "--pages", pages});
    const std::vector<test::ChildResult> page_results = run_at_once(page_runs);
    for (size_t i = 0; i < page_results.size(); ++i) {
        const std::string& pages = refused_pages[i];
        EXPECT_EQ(page_results[i].exit_code, exit_refused_arguments) << pages;
        EXPECT_THAT(page_results[i].err, testing::HasSubstr(test::terminal_bytes(
                                             "--pages 只接受从 1 起的整数，不接受 " + pages)));
    }
    EXPECT_EQ(site.page_requests(), page_requests);
    EXPECT_EQ(list("报告_CCTV_未检测.csv"), earlier_report);
    std::ofstream(folder / "a file") << "not a folder";
    test::SearchSite empty({});
    const std::string closed = "https://127.0.0.1:" + std::to_string(test::refused_port());
    const struct {
        std::vector<std::string> arguments;
        int exit_code;
    } cases[] = {
        {{"--site", site.base(), "--family", "ipv6"}, exit_nothing_kept},
        {{"--site", empty.base()}, exit_no_results},
        {{"--site", closed}, exit_site_unreachable},
        {{"--site", site.base(), "--out", test::utf8_of(folder / "a file" / "out")}, exit_files_not_written},
        {{"--site", site.base(), "--keyword", ""}, exit_refused_arguments},
        {{"--site", site.base(), "--order", "name"}, exit_refused_arguments},
        {{"--site", "http://" + site.base().substr(8)}, exit_refused_arguments},
    };
    std::vector<std::vector<std::string>> case_runs;
    for (const auto& c : cases) case_runs.push_back(c.arguments);
    const std::vector<test::ChildResult> case_results = run_at_once(case_runs);
    for (size_t i = 0; i < case_results.size(); ++i) {
        EXPECT_EQ(case_results[i].exit_code, cases[i].exit_code)
            << testing::PrintToString(cases[i].arguments) << case_results[i].err;
    }
    EXPECT_EQ(list("TXT直播源_CCTV_未检测.txt"), earlier);
    if (std::string_view(STREVO_SEARCH_BASE).empty()) {
        const test::ChildResult no_site = run({});
        EXPECT_EQ(no_site.exit_code, exit_site_unreachable);
        EXPECT_THAT(no_site.err, testing::HasSubstr(test::terminal_bytes("还没有设置搜索网站。")));
    }
}

// A lineup replaces the keyword; a lineup that cannot serve is refused before any request,
// like a bad argument, and no file is touched.
TEST_F(Unattended, SearchesALineupAndRefusesABadOneBeforeAnyRequest) {
    const fs::path lineup = folder / test::utf8_path("清单.txt");
    std::ofstream(lineup, std::ios::binary) << "央视频道,#genre#\nCCTV1\nCCTV2\n";
    const test::ChildResult good = run({"--site", site.base(), "--lineup", test::utf8_of(lineup), "--check"});
    EXPECT_EQ(good.exit_code, exit_files_written) << good.err;
    EXPECT_EQ(list("TXT直播源_清单_已检测.txt"), "央视频道,#genre#\r\nCCTV1," + streams.at("/live/1.m3u8") + "\r\n");
    EXPECT_THAT(good.err, testing::HasSubstr(test::terminal_bytes("已完成：清单 2 台中 1 台有源，无源的是 CCTV2。")));

    const int page_requests = site.page_requests();
    const std::string report = list("报告_清单_已检测.csv");
    std::ofstream(folder / "empty.txt", std::ios::binary) << "";
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } refusals[] = {
        {{"--lineup", test::utf8_of(lineup), "--keyword", "CCTV"}, "--lineup 和 --keyword 只能用一个"},
        {{"--lineup", test::utf8_of(folder / "missing.txt")}, "找不到频道清单文件"},
        {{"--lineup", test::utf8_of(folder / "empty.txt"), "--check"}, "频道清单文件是空的"},
    };
    for (const auto& r : refusals) {
        std::vector<std::string> arguments = {"--site", site.base()};
        arguments.insert(arguments.end(), r.arguments.begin(), r.arguments.end());
        const test::ChildResult result = run(arguments);
        EXPECT_EQ(result.exit_code, exit_refused_arguments) << r.message;
        EXPECT_THAT(result.err, testing::HasSubstr(test::terminal_bytes(r.message)));
    }
    EXPECT_EQ(site.page_requests(), page_requests);
    EXPECT_EQ(list("报告_清单_已检测.csv"), report);
}

// A site given as an IPv6 address is reached at that address: the host is not cut at the
// first colon of "[::1]".
TEST_F(Unattended, ReachesASiteGivenAsAnIPv6Address) {
    demo::DemoSite demo;
    if (!demo.start({.bind = "::1", .port = 0, .stream_port = 0})) GTEST_SKIP() << "no IPv6 loopback here";
    ASSERT_THAT(demo.base(), testing::StartsWith("https://[::1]:"));
    const test::ChildResult result = run({"--site", demo.base(), "--pages", "1"});
    EXPECT_EQ(result.exit_code, exit_files_written) << result.err;
    EXPECT_THAT(list("TXT直播源_CCTV_未检测.txt"), testing::StartsWith("CCTV"));
}

// The program's folder and --out may be called anything the system takes, also with
// characters code page 936 lacks: the files land where they were asked to, and nowhere else.
// The program of each folder writes into a folder of the same name inside it.
TEST_F(Unattended, AnyFolderNameServesAsTheProgramsFolderAndAsTheOutput) {
    const std::vector<std::string> names = {"tv📺", "한국", "Ørsted", "a name 中文"};
    // Every copy is made before any starts: a child started meanwhile would hold a copy that
    // is still being written, which then cannot be run.
    for (const std::string& name : names) {
        const fs::path place = folder / "places" / test::utf8_path(name);
        fs::create_directories(place);
        fs::copy_file(program, place / STREVO_CLI_NAME);
    }
    std::vector<std::future<test::ChildResult>> runs;
    for (const std::string& name : names) {
        const fs::path place = folder / "places" / test::utf8_path(name);
        runs.push_back(std::async(std::launch::async, [this, place, name] {
            return test::run_child({.program = test::utf8_of(place / STREVO_CLI_NAME),
                                    .arguments = {"--site", site.base(), "--out",
                                                  test::utf8_of(place / test::utf8_path(name))},
                                    .environment = {{"STREVO_SITE", ""}}});
        }));
    }
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const test::ChildResult result = runs[i].get();
        EXPECT_EQ(result.exit_code, exit_files_written) << result.err;
        const fs::path place = folder / "places" / test::utf8_path(names[i]);
        EXPECT_THAT(
            test::read_file(place / test::utf8_path(names[i] + "/TXT直播源_CCTV_未检测.txt")),
            testing::HasSubstr("CCTV1," + streams.at("/live/1.m3u8") + "\r\n"));
        // The program and its output only, once its files are removed.
        const std::set<std::string> left = {STREVO_CLI_NAME, names[i]};
        for (int wait = 0; wait < 200 && names_in(place) != left; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        EXPECT_EQ(names_in(place), left);
    }
    EXPECT_EQ(names_in(folder / "places"), std::set<std::string>(names.begin(), names.end()));
}

// What lies beside the program where its own files belong (a folder called strevo.ini or
// libxl.so) is told with the file and the cause, exit code 1, and nothing is left behind.
TEST_F(Unattended, AFolderWhereTheProgramsFilesBelongIsToldNotAnAbort) {
    const std::string library(library_file_name());
    for (const std::string& name : {std::string("strevo.ini"), library}) {
        SCOPED_TRACE(name);
        fs::create_directories(folder / name / "inside");
        const test::ChildResult result = run({"--keyword", "CCTV"});
        EXPECT_EQ(result.exit_code, 1) << result.err;
        EXPECT_THAT(result.err, testing::HasSubstr(name));
        EXPECT_THAT(result.err,
                    testing::HasSubstr(test::terminal_bytes("原因：那里有一个同名的文件夹")));
        for (int i = 0; i < 100 && std::distance(fs::directory_iterator(folder),
                                                 fs::directory_iterator()) != 2;
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()),
                  2);  // the program and the folder
        fs::remove_all(folder / name);
    }
}

TEST(UnattendedExit, EveryOutcomeHasItsOwnCode) {
    EXPECT_EQ(exit_code_of(RunOutcome::files_written), 0);
    EXPECT_EQ(exit_code_of(RunOutcome::empty_keyword), 2);
    EXPECT_EQ(exit_code_of(RunOutcome::no_results), 3);
    EXPECT_EQ(exit_code_of(RunOutcome::nothing_kept), 4);
    EXPECT_EQ(exit_code_of(RunOutcome::no_site), 5);
    EXPECT_EQ(exit_code_of(RunOutcome::site_unreachable), 5);
    EXPECT_EQ(exit_code_of(RunOutcome::files_not_written), 6);
    EXPECT_EQ(exit_code_of(RunOutcome::library_unusable), 7);
}

}  // namespace
}  // namespace strevo
