#include "app/startup.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/program_run.h"
#include "output/user_texts.h"
#include "support/files.h"
#include "text/code_page.h"

namespace strevo {
namespace {

namespace fs = std::filesystem;

using test::read_file;

bool wait_until_gone(const fs::path& path) {
    for (int i = 0; i < 100 && fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return !fs::exists(path);
}

TEST(Startup, PlacesTheLibraryAndAScriptThatRemovesItAndItself) {
    // Blanks, quotes and $ in the run directory must not break the script.
    const fs::path run_dir = fs::temp_directory_path() / ("strevo dir 'q' \"d\" $HOME " + std::to_string(getpid()));
    fs::remove_all(run_dir);
    fs::create_directories(run_dir);
    std::ofstream(run_dir / "keep.txt") << "stays";
    const std::string dir = utf8_to_text(run_dir.string());

    ASSERT_TRUE(place_program_files(dir));
    EXPECT_EQ(read_file(run_dir / "libxl.so"), std::string(library_image()));
    EXPECT_EQ(read_file(LIBXL_BUILT), std::string(library_image()));
    EXPECT_TRUE(read_file(run_dir / "del.sh").starts_with("rm -f -- '"));

    ASSERT_TRUE(start_cleanup(dir));
    EXPECT_TRUE(wait_until_gone(run_dir / "libxl.so"));
    EXPECT_TRUE(wait_until_gone(run_dir / "del.sh"));
    EXPECT_EQ(read_file(run_dir / "keep.txt"), "stays");
    EXPECT_EQ(std::distance(fs::directory_iterator(run_dir), fs::directory_iterator()), 1);
    fs::remove_all(run_dir);
}

TEST(Startup, FolderThatTakesNoFileIsNamedInTheMessage) {
    // A folder below a regular file: nothing can be made there, whoever runs the test.
    const fs::path file = fs::temp_directory_path() / ("strevo_not_a_folder_" + std::to_string(getpid()));
    std::ofstream(file) << "a file";
    const std::string dir = utf8_to_text((file / "直播工具").string());

    EXPECT_FALSE(folder_takes_new_files(dir));
    const std::string message = prepare_run_folder(dir);
    EXPECT_NE(message.find(dir), std::string::npos);
    EXPECT_NE(text_to_utf8(message).find("请把软件移到一个您可以写入的文件夹"), std::string::npos);
    fs::remove(file);
}

TEST(Startup, LibraryFileThatCannotBeRewrittenIsUsedAsItIs) {
    // Another running copy holds the library file: the write fails, yet the folder takes
    // files, so the program goes on. A folder in the library's place fails the write alike.
    const fs::path run_dir = fs::temp_directory_path() / ("strevo_busy_" + std::to_string(getpid()));
    fs::remove_all(run_dir);
    fs::create_directories(run_dir / "libxl.so");
    const std::string dir = utf8_to_text(run_dir.string());

    EXPECT_FALSE(place_program_files(dir));
    EXPECT_EQ(prepare_run_folder(dir), "");
    EXPECT_TRUE(fs::exists(run_dir / "del.sh"));
    EXPECT_EQ(std::distance(fs::directory_iterator(run_dir), fs::directory_iterator()), 2);  // no probe left
    fs::remove_all(run_dir);
}

TEST(Startup, FolderWithoutWritePermissionTakesNoFile) {
    const fs::path run_dir = fs::temp_directory_path() / ("strevo_read_only_" + std::to_string(getpid()));
    fs::remove_all(run_dir);
    fs::create_directories(run_dir);
    fs::permissions(run_dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const std::string dir = utf8_to_text(run_dir.string());
    // Root writes anywhere: the check runs in a child that has given up root's privileges.
    const pid_t child = fork();
    if (child == 0) {
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        const bool told = !folder_takes_new_files(dir) && !prepare_run_folder(dir).empty();
        _exit(told ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(run_dir), fs::directory_iterator()), 0);
    fs::remove_all(run_dir);
}

TEST(StartupDeathTest, ALibraryThatCannotBeUsedEndsTheProgramNamingTheFunction) {
    const auto to_standard_error = [](const std::string& message) {
        std::fprintf(stderr, "%s\n", text_to_utf8(message).c_str());
    };
    EXPECT_EXIT(end_for_library_failure(XlLoadError{true, "xlNoSuchExportW"}, to_standard_error),
                testing::ExitedWithCode(255), "libxl.so.*xlNoSuchExportW");
}

TEST(Startup, LibraryRestoredOnlyWhenGone) {
    const fs::path run_dir = fs::temp_directory_path() / ("strevo_restore_" + std::to_string(getpid()));
    fs::create_directories(run_dir);
    const std::string path = utf8_to_text((run_dir / "libxl.so").string());
    restore_library(path);
    EXPECT_EQ(read_file(run_dir / "libxl.so"), std::string(library_image()));
    std::ofstream(run_dir / "libxl.so") << "another copy's file";
    restore_library(path);  // a file that is there is used as it is
    EXPECT_EQ(read_file(run_dir / "libxl.so"), "another copy's file");
    fs::remove_all(run_dir);
}

}  // namespace
}  // namespace strevo

namespace strevo {
namespace {

// The program itself, copied alone into an empty folder, as a user unpacks it.
TEST(Program, PlacesItsFilesAndRemovesThemWhenClosed) {
    const fs::path folder = fs::temp_directory_path() / ("strevo_program_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy_file(STREVO_PROGRAM, folder / "strevo");

    const pid_t child = fork();
    if (child == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        execl((folder / "strevo").c_str(), "strevo", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The stop signal's handler is in place before the files are: from their appearance on,
    // a SIGTERM is taken as soon as the event loop runs.
    for (int i = 0; i < 200 && !(fs::exists(folder / "del.sh") && fs::exists(folder / "libxl.so")); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(read_file(folder / "libxl.so"), read_file(LIBXL_BUILT));

    kill(child, SIGTERM);  // ends the program as closing its window does
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(wait_until_gone(folder / "libxl.so"));
    EXPECT_TRUE(wait_until_gone(folder / "del.sh"));
    EXPECT_TRUE(fs::exists(folder / "strevo"));
    fs::remove_all(folder);
}

// Started from a folder it cannot write to, the program says so and ends before its window
// opens: no file is placed, no run can start, and the exit code is not the one of a close.
TEST(Program, UnwritableFolderIsToldAtOnceAndEndsTheProgram) {
    const fs::path folder = fs::temp_directory_path() / ("strevo_unwritable_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy_file(STREVO_PROGRAM, folder / "strevo");
    fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);

    const test::ProgramRun run = test::run_program({.program = (folder / "strevo").string(),
                                                    .environment = {{"QT_QPA_PLATFORM", "offscreen"}},
                                                    .as_nobody = true,
                                                    .stop_when_told = "请把软件移到"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find(folder.string() + "\n"), std::string::npos) << run.err;
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);  // the program only
    fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace strevo
