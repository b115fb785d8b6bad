// What only a POSIX system can show the tests: a folder the program may not write to, and a
// file system that fills up while the program places its files or saves a run's files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "app/program_files.h"
#include "platform/run_directory.h"
#include "support/child_process.h"
#include "support/read_file.h"
#include "support/search_site.h"
#include "text/code_page.h"

namespace strevo {
namespace {

namespace fs = std::filesystem;

size_t files_in(const fs::path& folder) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// Started from a folder it cannot write to, the program says so and ends before any work:
// no file is placed and the exit code is not the one of a finished run.
TEST(RunFolder, WithoutWritePermissionIsToldAndEndsTheProgram) {
    const fs::path folder = fs::temp_directory_path() / ("strevo_read_only_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy_file(run_directory() / STREVO_CLI_NAME, folder / STREVO_CLI_NAME);
    fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    // Root writes anywhere: the program runs as nobody.
    const test::ChildResult run = test::run_child(
        {.program = (folder / STREVO_CLI_NAME).string(), .arguments = {"--site", "https://127.0.0.1:1"}, .as_nobody = true});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_THAT(run.err, testing::HasSubstr(folder.string() + "\n"));
    EXPECT_THAT(run.err, testing::HasSubstr("请把软件移到一个您可以写入的文件夹"));
    EXPECT_EQ(files_in(folder), 1u);  // the program only
    fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
    fs::remove_all(folder);
}

// A run history the program may read but not write (another user's): the run's files are
// written as ever, the report without the history's columns, and standard error names the
// file and the cause; the file stays as it was.
TEST(HistoryFile, ThatCannotBeWrittenIsToldAndTheRunEndsAsAlways) {
    const fs::path folder = fs::temp_directory_path() / ("strevo_history_read_only_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy_file(run_directory() / STREVO_CLI_NAME, folder / STREVO_CLI_NAME);
    test::StreamServer streams;
    test::SearchSite site({{"CCTV1", streams.at("/live/1.m3u8")}});
    const fs::path out = folder / "out";
    const test::Child search{.program = (folder / STREVO_CLI_NAME).string(),
                             .arguments = {"--site", site.base(), "--out", out.string(), "--check"}};
    ASSERT_EQ(test::run_child(search).exit_code, 0);
    const fs::path history = out / "strevo-history.sqlite";
    const std::string recorded = test::read_file(history);
    // Everyone may write the folders, only root the history.
    for (const fs::path& shared : {folder, out}) fs::permissions(shared, fs::perms::all, fs::perm_options::add);
    test::Child as_nobody = search;
    as_nobody.as_nobody = true;
    const test::ChildResult run = test::run_child(as_nobody);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_THAT(run.err, testing::HasSubstr("本次搜索没有记入运行记录 " + history.string() + "：没有写入权限。\n"));
    EXPECT_THAT(test::read_file(out / test::utf8_path("报告_CCTV_已检测.csv")),
                testing::StartsWith("\xEF\xBB\xBF序号,页,电视台,直播源,验证时间,清晰度,结果,原因,用时(毫秒)\r\n"));
    EXPECT_EQ(test::read_file(history), recorded);
    test::remove_when_released(folder);  // the program's clean-up script may still be at work
}

// A file system with room for the program but not for its library: the program names the
// library file and the full disk, ends with exit code 1, and leaves nothing behind, above
// all no library without the script that would remove it. The file system is a small
// tmpfs in a mount namespace of the test's own.
TEST(RunFolder, AFullDiskIsNamedAndNothingIsLeftBehind) {
    if (::system("unshare -Urm true >/dev/null 2>&1") != 0) GTEST_SKIP() << "no user and mount namespaces here";
    const fs::path program = run_directory() / STREVO_CLI_NAME;
    const auto room = fs::file_size(program) + 64 * 1024;  // the script fits, the library does not
    const std::string script =
        "set -e; dir=/tmp/strevo-full-disk-$$; mkdir -p $dir; mount -t tmpfs -o size=" + std::to_string(room) +
        " tmpfs $dir; cp '" + program.string() + "' $dir/; status=0; $dir/" STREVO_CLI_NAME
        " --site https://127.0.0.1:1 || status=$?; ls -A $dir >&2; exit $status";
    const test::ChildResult run = test::run_child({.program = "/usr/bin/unshare", .arguments = {"-Urm", "sh", "-c", script}});
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_THAT(run.err, testing::HasSubstr("/libxl.so\n原因：磁盘已满"));
    EXPECT_THAT(run.err, testing::EndsWith("\n" STREVO_CLI_NAME "\n"));  // the program alone is left
}

// A disk that fills up while a run saves its files: the box names the file and 磁盘已满, the
// exit code is 6, every file of the earlier run is as it was, and no temporary file is left.
// The output folder is on a small tmpfs that the earlier run's files leave little room on.
TEST(OutputFolder, ADiskThatFillsUpDuringTheSaveKeepsTheEarlierSetWhole) {
    if (::system("unshare -Urm true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no user and mount namespaces here";
    test::StreamServer streams;
    test::SearchSite earlier(
        {{"CCTV1", streams.at("/live/1.m3u8")}, {"CCTV2", streams.at("/live/2.m3u8")}});
    std::vector<test::SiteResult> many;
    for (int i = 1; i <= 300; ++i) {
        many.push_back({"CCTV" + std::to_string(i) + " 高清频道",
                        streams.at("/live/" + std::to_string(i) + ".m3u8")});
    }
    test::SearchSite later(many);
    const fs::path program = run_directory() / STREVO_CLI_NAME;
    // About 20 KB are left after the earlier set: the new workbook fits, the rest does not.
    const std::string script =
        "set -e; dir=/tmp/strevo-full-set-$$; mkdir -p $dir/disk; cp '" + program.string() +
        "' $dir/; mount -t tmpfs -o size=512k tmpfs $dir/disk; cli=$dir/" STREVO_CLI_NAME
        "; STREVO_SITE= $cli --site " +
        earlier.base() +
        " --out $dir/disk/out >/dev/null 2>&1;"
        " (cd $dir/disk/out && md5sum -- * > $dir/before);"
        " room=$(df -B1 --output=avail $dir/disk | tail -n 1); head -c $((room - 20480)) /dev/zero "
        "> $dir/disk/filler;"
        " status=0; STREVO_SITE= $cli --site " +
        later.base() +
        " --out $dir/disk/out || status=$?;"
        " (cd $dir/disk/out && md5sum -c --quiet $dir/before) >&2 && echo 'earlier files kept' >&2;"
        " echo left: $(ls -A $dir/disk/out) >&2; exit $status";
    const test::ChildResult run =
        test::run_child({.program = "/usr/bin/unshare", .arguments = {"-Urm", "sh", "-c", script}});
    EXPECT_EQ(run.exit_code, 6) << run.err;
    EXPECT_THAT(
        run.err,
        testing::HasSubstr("\n原因：磁盘已满\n这次搜索的文件都没有保存，之前保存的文件保持原样。"));
    EXPECT_THAT(run.err, testing::HasSubstr("earlier files kept"));
    // The run history beside them, with the log files SQLite could not remove on the full disk.
    EXPECT_THAT(run.err,
                testing::ContainsRegex("left: Excel直播源_CCTV_未检测.xlsx M3U直播源_CCTV_未检测.m3u "
                                       "TXT直播源_CCTV_未检测.txt strevo-history.sqlite( strevo-history.sqlite-[a-z]+)* "
                                       "报告_CCTV_未检测.csv\n"));
}

// A disk that fills up once a run's files are saved, as the history records the run: the
// files are written, the exit code is that of a finished run, standard error names the
// history and 磁盘已满, and the history is as it was before the run. The later run lists 900
// results, all one address, so its files are small beside what its record adds to the
// history; the filler leaves room for the files and SQLite's shared memory, not the record.
TEST(HistoryFile, OnAFullDiskIsToldAndTheFilesAreWrittenAsAlways) {
    if (::system("unshare -Urm true >/dev/null 2>&1") != 0) GTEST_SKIP() << "no user and mount namespaces here";
    test::StreamServer streams;
    test::SearchSite earlier({{"CCTV1", streams.at("/live/1.m3u8")}});
    test::SearchSite later(std::vector<test::SiteResult>(900, {"CCTV1 高清频道", streams.at("/live/1.m3u8")}));
    const fs::path program = run_directory() / STREVO_CLI_NAME;
    // The later run's files take about 110 KB and its record about 100 KB more: 180 KB are left.
    const std::string script =
        "set -e; dir=/tmp/strevo-full-history-$$; mkdir -p $dir/disk; cp '" + program.string() +
        "' $dir/; mount -t tmpfs -o size=2m tmpfs $dir/disk; cli=$dir/" STREVO_CLI_NAME
        "; out=$dir/disk/out; STREVO_SITE= $cli --site " + earlier.base() + " --out $out >/dev/null 2>&1;"
        " md5sum $out/strevo-history.sqlite > $dir/before;"
        " room=$(df -B1 --output=avail $dir/disk | tail -n 1); head -c $((room - 184320)) /dev/zero > $dir/disk/filler;"
        " status=0; STREVO_SITE= $cli --site " + later.base() + " --out $out >/dev/null || status=$?;"
        " md5sum -c --quiet $dir/before >&2 && echo 'history kept' >&2;"
        " echo report rows: $(wc -l < $out/报告_CCTV_未检测.csv) >&2;"
        " echo left: $(ls -A $out) >&2; umount $dir/disk; rm -rf $dir; exit $status";
    const test::ChildResult run =
        test::run_child({.program = "/usr/bin/unshare", .arguments = {"-Urm", "sh", "-c", script}});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_THAT(run.err, testing::HasSubstr("本次搜索没有记入运行记录 /tmp/strevo-full-history-"));
    EXPECT_THAT(run.err, testing::HasSubstr("/disk/out/strevo-history.sqlite：磁盘已满。\n"));
    EXPECT_THAT(run.err, testing::HasSubstr("history kept"));
    EXPECT_THAT(run.err, testing::HasSubstr("report rows: 901\n"));
    // SQLite's log files may stay beside the history on the full disk.
    EXPECT_THAT(run.err,
                testing::ContainsRegex("left: Excel直播源_CCTV_未检测.xlsx M3U直播源_CCTV_未检测.m3u "
                                       "TXT直播源_CCTV_未检测.txt strevo-history.sqlite( strevo-history.sqlite-[a-z]+)* "
                                       "报告_CCTV_未检测.csv\n"));
}

}  // namespace
}  // namespace strevo
