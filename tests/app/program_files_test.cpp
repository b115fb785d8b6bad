// The program's files beside it: placed whole at start, removed by the clean-up script.
#include "app/program_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/run_program.h"
#include "output/user_texts.h"
#include "platform/file_path.h"
#include "platform/library_image.h"
#include "platform/run_directory.h"
#include "support/fake_view.h"
#include "support/read_file.h"
#include "support/search_site.h"
#include "text/code_page.h"

namespace strevo {
namespace {

namespace fs = std::filesystem;

using test::read_file;

bool wait_until_gone(const fs::path& path) {
    for (int i = 0; i < 200 && fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return !fs::exists(path);
}

size_t files_in(const fs::path& folder) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

class ProgramFiles : public testing::Test {
  protected:
    void SetUp() override {
        // Blanks, quotes, $ and Chinese text in the run directory must not break the script.
        // Named after this build, not the process: a death test's child finds the same folder.
        const size_t build = std::hash<std::string>{}(run_directory());
        const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        folder = fs::temp_directory_path() /
                 test::utf8_path("strevo dir 'q' $HOME 直播 " + test + " " + std::to_string(build));
        fs::remove_all(folder);
        fs::create_directories(folder);
        dir = text_from_path(folder);
    }
    void TearDown() override { test::remove_when_released(folder); }

    fs::path folder;
    std::string dir;
};

TEST_F(ProgramFiles, PlacesTheLibraryAndAScriptThatRemovesItAndItself) {
    std::ofstream(folder / "keep.txt") << "stays";
    ASSERT_EQ(place_program_files(dir), std::nullopt);
    EXPECT_EQ(read_file(path_from_text(library_path(dir))), std::string(embedded_library_image()));
    EXPECT_EQ(read_file(path_from_text(cleanup_script_path(dir))), cleanup_script_text(dir));
    EXPECT_EQ(files_in(folder), 3u);  // no temporary file left beside them
    ASSERT_EQ(place_program_files(dir), std::nullopt);  // a second start writes them again

    ASSERT_TRUE(start_cleanup(dir));
    EXPECT_TRUE(wait_until_gone(path_from_text(library_path(dir))));
    EXPECT_TRUE(wait_until_gone(path_from_text(cleanup_script_path(dir))));
    EXPECT_EQ(read_file(folder / "keep.txt"), "stays");
    EXPECT_EQ(files_in(folder), 1u);
}

// A folder below a regular file: nothing can be made there, whoever runs the test.
TEST_F(ProgramFiles, AFolderThatTakesNoFileIsNamedAndNothingIsLeft) {
    std::ofstream(folder / "a file") << "a file";
    const std::string below = text_from_path(folder / "a file" / test::utf8_path("直播工具"));
    const std::optional<std::string> message = place_program_files(below);
    ASSERT_TRUE(message.has_value());
    EXPECT_NE(message->find(below), std::string::npos);
    EXPECT_NE(text_to_utf8(*message).find("请把软件移到一个您可以写入的文件夹"), std::string::npos);
    EXPECT_EQ(files_in(folder), 1u);
}

TEST(WriteFailure, IsToldInWordsTheUserCanActOn) {
    EXPECT_EQ(text_to_utf8(write_failure_cause(std::make_error_code(std::errc::no_space_on_device))), "磁盘已满");
    EXPECT_EQ(text_to_utf8(write_failure_cause(std::make_error_code(std::errc::permission_denied))), "没有写入权限");
    EXPECT_EQ(text_to_utf8(write_failure_cause(std::make_error_code(std::errc::io_error))),
              "写入出错（错误代码 " + std::to_string(static_cast<int>(std::errc::io_error)) + "）");
}

// A run that finds the spreadsheet library unusable tells why, then ends the program with
// -1 as the window does, starting the clean-up on its way out.
TEST_F(ProgramFiles, ALibraryThatCannotBeUsedEndsTheProgramFromTheWindow) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_EQ(place_program_files(dir), std::nullopt);
    const auto run_to_the_workbook = [&] {
            test::StreamServer streams;
            test::SearchSite site({{"A", streams.at("/live/1.m3u8")}});
            const std::string partial = run_directory() + "/" XL_BUILT_RELATIVE_FOLDER "/" PARTIAL_XL_NAME;
            const ProgramSetup setup{.run_dir = dir,
                                     .run_options = {.search_base = site.base(),
                                                     .output_folder = dir + "/",
                                                     .library = {partial, {}}}};
            test::FakeView view;
            view.check = false;
            run_from_window(view, setup);
            std::_Exit(3);  // the run came back: the program did not end
    };
    // -1 reads 255 where an exit code is one byte, and -1 where it is a whole number.
    const auto minus_one = [](int status) { return testing::ExitedWithCode(255)(status) || testing::ExitedWithCode(-1)(status); };
    EXPECT_EXIT(run_to_the_workbook(), minus_one, "");
    EXPECT_TRUE(wait_until_gone(path_from_text(library_path(dir))));
}

}  // namespace
}  // namespace strevo
