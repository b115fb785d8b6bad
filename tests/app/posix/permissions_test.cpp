// What only a POSIX system can show the tests: a folder the program may not write to, and a
// file system that fills up while the program places its files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "app/program_files.h"
#include "platform/run_directory.h"
#include "support/child_process.h"
#include "support/read_file.h"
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

}  // namespace
}  // namespace strevo
