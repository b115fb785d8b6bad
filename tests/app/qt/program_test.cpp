// The Linux program itself, started as a user starts it: its answers on the command line,
// its refusals, its files beside it and their removal when it closes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <thread>

#include "support/child_process.h"
#include "support/read_file.h"

namespace strevo {
namespace {

namespace fs = std::filesystem;

const std::vector<std::pair<std::string, std::string>> no_display = {
    {"QT_QPA_PLATFORM", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"STREVO_SITE", ""}};

bool wait_until_gone(const fs::path& path) {
    for (int i = 0; i < 100 && fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return !fs::exists(path);
}

// The answers come before any window, and nothing is placed.
TEST(Program, HelpAndVersionPrintAndEndWithoutADisplay) {
    for (const std::string option : {"--help", "--version"}) {
        const test::ChildResult run = test::run_child({.program = STREVO_PROGRAM, .arguments = {option}, .environment = no_display});
        EXPECT_EQ(run.exit_code, 0) << option;
        EXPECT_THAT(run.out, testing::HasSubstr(option == "--help" ? "strevo.ini" : "Strevo 1."));
        EXPECT_EQ(run.err, "");
    }
}

TEST(Program, RefusedSiteIsToldOnStandardErrorAndInABoxThenEndsWithCode2) {
    const std::string told = "http://example.com（来自 STREVO_SITE）";
    const test::ChildResult boxed = test::run_child({.program = STREVO_PROGRAM,
                                                     .environment = {{"QT_QPA_PLATFORM", "offscreen"},
                                                                     {"STREVO_SITE", "http://example.com"}},
                                                     .stop_when_told = told});
    EXPECT_EQ(boxed.exit_code, 2);
    EXPECT_THAT(boxed.err, testing::HasSubstr(told));

    const test::ChildResult without = test::run_child(
        {.program = STREVO_PROGRAM, .arguments = {"--site", "https://example.com/iptvsearch"}, .environment = no_display});
    EXPECT_EQ(without.exit_code, 2);
    EXPECT_THAT(without.err, testing::HasSubstr("https://example.com/iptvsearch（来自 --site）"));
}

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
    EXPECT_EQ(test::read_file(folder / "libxl.so"), test::read_file(XL_IMAGE));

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

// Started from a folder it cannot write to, the window program says so in a box too.
TEST(Program, UnwritableFolderIsToldAtOnceAndEndsTheProgram) {
    const fs::path folder = fs::temp_directory_path() / ("strevo_unwritable_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy_file(STREVO_PROGRAM, folder / "strevo");
    fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);

    const test::ChildResult run = test::run_child({.program = (folder / "strevo").string(),
                                                   .environment = {{"QT_QPA_PLATFORM", "offscreen"}},
                                                   .as_nobody = true,
                                                   .stop_when_told = "请把软件移到"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_THAT(run.err, testing::HasSubstr(folder.string() + "\n"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);  // the program only
    fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace strevo
