// The program's files beside it: placed whole at start, shared by every Strevo of the
// folder, removed by the clean-up script of the last one out. Each ProgramFiles here stands
// for one process: its holds and turns are its own, as another process's would be.
#include "app/program_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "app/run_program.h"
#include "output/file_failures.h"
#include "output/user_texts.h"
#include "platform/file_path.h"
#include "platform/library_image.h"
#include "platform/program_files.h"
#include "platform/run_directory.h"
#include "support/fake_view.h"
#include "support/read_file.h"
#include "support/search_site.h"
#include "text/code_page.h"

namespace strevo {
namespace {

namespace fs = std::filesystem;

using test::read_file;

std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(test::utf8_of(entry.path().filename()));
    return names;
}

// The clean-up script runs on after the process that started it: what it leaves is seen
// once it is done.
bool holds_only_soon(const fs::path& folder, const std::set<std::string>& names) {
    for (int i = 0; i < 200 && names_in(folder) != names; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return names_in(folder) == names;
}

class ProgramFilesTest : public testing::Test {
  protected:
    void SetUp() override {
        // Blanks, quotes, $, Chinese text and characters code page 936 lacks in the run
        // directory must not break the script. Named after this build, not the process: a
        // death test's child finds the same folder.
        const size_t build = std::hash<std::string>{}(test::utf8_of(run_directory()));
        const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        folder = fs::temp_directory_path() / test::utf8_path("strevo dir 'q' $HOME 直播 tv📺 " +
                                                             test + " " + std::to_string(build));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { test::remove_when_released(folder); }

    fs::path folder;
};

const std::string library_name(library_file_name());
const std::string script_name(cleanup_script_name());

// A second Strevo finds the files of the first and keeps them; once both have let go, the
// last one's script removes them, and nothing else.
TEST_F(ProgramFilesTest, TheLastOneOutRemovesTheFilesThatTheFirstOnePlaced) {
    std::ofstream(folder / "keep.txt") << "stays";
    ProgramFiles first;
    ASSERT_EQ(first.place(folder), std::nullopt);
    EXPECT_TRUE(read_file(library_path(folder)) ==
                embedded_library_image());  // no dump of the image
    EXPECT_EQ(read_file(cleanup_script_path(folder)), cleanup_script_text(folder));
    EXPECT_EQ(names_in(folder), (std::set<std::string>{"keep.txt", library_name, script_name}));

    ProgramFiles second;
    ASSERT_EQ(second.place(folder), std::nullopt);
    first.let_go();
    { const FolderLock turn(folder); }  // a clean-up script started would hold the turn until done
    // The first one's leaving removes nothing the second still uses.
    EXPECT_TRUE(read_file(library_path(folder)) ==
                embedded_library_image());  // no dump of the image
    EXPECT_EQ(read_file(cleanup_script_path(folder)), cleanup_script_text(folder));

    second.let_go();
    EXPECT_TRUE(holds_only_soon(folder, {"keep.txt"}));
    EXPECT_EQ(read_file(folder / "keep.txt"), "stays");
}

// A temporary file beside the program's files is a leftover of a process that is gone only
// when no Strevo runs from the folder: the first one in removes it, a later one leaves it.
TEST_F(ProgramFilesTest, LeftoversAreRemovedOnlyWhenNoOtherStrevoRuns) {
    const std::string leftover = script_name + ".part4242-17";
    const std::string library_leftover = library_name + ".part9";
    std::ofstream(folder / leftover) << "half";
    std::ofstream(folder / library_leftover) << "half";
    {
        ProgramFiles running;
        ASSERT_EQ(running.place(folder), std::nullopt);
        EXPECT_FALSE(fs::exists(folder / leftover));
        EXPECT_FALSE(fs::exists(folder / library_leftover));
        std::ofstream(folder / leftover) << "being written";
        ProgramFiles later;
        ASSERT_EQ(later.place(folder), std::nullopt);
        EXPECT_EQ(read_file(folder / leftover), "being written");
    }
    fs::remove(folder / leftover);
    EXPECT_TRUE(holds_only_soon(folder, {}));
}

// What lies beside the program where its files belong ends the start with the file named
// and why, leaves the user's folder alone, and leaves nothing of the program's behind.
TEST_F(ProgramFilesTest, AFolderInAFilesPlaceIsNamedAndNothingIsLeft) {
    for (const std::string& name : {library_name, script_name}) {
        SCOPED_TRACE(name);
        fs::create_directories(folder / name / "inside");
        ProgramFiles files;
        const std::optional<std::string> message = files.place(folder);
        ASSERT_TRUE(message.has_value());
        EXPECT_NE(message->find(text_from_path(folder / name)), std::string::npos)
            << text_to_utf8(*message);
        EXPECT_NE(text_to_utf8(*message).find("原因：那里有一个同名的文件夹"), std::string::npos);
        EXPECT_EQ(names_in(folder), std::set<std::string>{name});
        EXPECT_TRUE(fs::exists(folder / name / "inside"));
        fs::remove_all(folder / name);
    }
}

// A folder below a regular file: nothing can be made there, whoever runs the test.
TEST_F(ProgramFilesTest, AFolderThatTakesNoFileIsNamedAndNothingIsLeft) {
    std::ofstream(folder / "a file") << "a file";
    const fs::path below = folder / "a file" / test::utf8_path("直播工具");
    ProgramFiles files;
    const std::optional<std::string> message = files.place(below);
    ASSERT_TRUE(message.has_value());
    EXPECT_NE(message->find(text_from_path(below)), std::string::npos);
    EXPECT_NE(text_to_utf8(*message).find("请把软件移到一个您可以写入的文件夹"), std::string::npos);
    EXPECT_EQ(names_in(folder), std::set<std::string>{"a file"});
}

TEST(WriteFailure, IsToldInWordsTheUserCanActOn) {
    EXPECT_EQ(text_to_utf8(write_failure_cause(std::make_error_code(std::errc::no_space_on_device))), "磁盘已满");
    EXPECT_EQ(text_to_utf8(write_failure_cause(std::make_error_code(std::errc::permission_denied))), "没有写入权限");
    EXPECT_EQ(text_to_utf8(write_failure_cause(std::make_error_code(std::errc::io_error))),
              "写入出错（错误代码 " + std::to_string(static_cast<int>(std::errc::io_error)) + "）");
    EXPECT_EQ(text_to_utf8(write_failure_cause(fs::temp_directory_path(),
                                               std::make_error_code(std::errc::io_error))),
              "那里有一个同名的文件夹");
}

// A run that finds the spreadsheet library unusable tells why, then ends the program with
// -1 as the window does, letting go of the program's files on its way out.
TEST_F(ProgramFilesTest, ALibraryThatCannotBeUsedEndsTheProgramFromTheWindow) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto run_to_the_workbook = [&] {
        if (program_files().place(folder)) std::_Exit(2);
        test::StreamServer streams;
        test::SearchSite site({{"A", streams.at("/live/1.m3u8")}});
        const fs::path partial = run_directory() / XL_BUILT_RELATIVE_FOLDER / PARTIAL_XL_NAME;
        const ProgramSetup setup{
            .run_dir = folder,
            .run_options = {.search_base = site.base(),
                            .output_folder = folder,
                            .library = {partial, {}},
                            .timings = {.page_count_pause = std::chrono::milliseconds(0)}}};
        test::FakeView view;
        view.check = false;
        run_from_window(view, setup);
        std::_Exit(3);  // the run came back: the program did not end
    };
    // -1 reads 255 where an exit code is one byte, and -1 where it is a whole number.
    const auto minus_one = [](int status) {
        return testing::ExitedWithCode(255)(status) || testing::ExitedWithCode(-1)(status);
    };
    EXPECT_EXIT(run_to_the_workbook(), minus_one, "");
    EXPECT_TRUE(holds_only_soon(folder, {}));
}

}  // namespace
}  // namespace strevo
