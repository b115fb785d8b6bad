#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "platform/detached_process.h"
#include "platform/file_path.h"
#include "platform/library.h"
#include "platform/library_image.h"
#include "platform/program_files.h"
#include "platform/run_directory.h"
#include "support/read_file.h"
#include "text/code_page.h"

namespace strevo {
namespace {

namespace fs = std::filesystem;

using test::read_file;

class PlatformTest : public testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("strevo_platform_" + std::to_string(std::random_device{}()));
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root;
};

// Folder names a user may well have: Chinese, blanks, and what a shell or cmd would read.
const char8_t* const odd_folder_names[] = {
    u8"整理好的直播源",
    u8"卫视 list 'q' $HOME",
    u8"%PATH% ^& (x) ; !",
};

TEST_F(PlatformTest, TextsAndPathsNameTheSameFiles) {
    for (const char8_t* name : odd_folder_names) {
        const std::string text = text_from_path(root) + "/" + text_from_path(fs::path(name));
        ASSERT_TRUE(fs::create_directory(path_from_text(text))) << text_to_utf8(text);
        EXPECT_TRUE(fs::is_directory(root / name)) << text_to_utf8(text);
        EXPECT_EQ(text_from_path(path_from_text(text)), text);
    }
    EXPECT_EQ(text_from_path(fs::path(u8"卫视")), gbk("卫视"));
    EXPECT_EQ(text_from_path(fs::path(u8"a\U0001F600")), "a?");  // not in code page 936
}

TEST(RunDirectory, IsTheFolderOfTheProgramWithoutATrailingSeparator) {
    const std::string folder = run_directory();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), '/');
    EXPECT_NE(folder.back(), '\\');
    bool holds_this_program = false;
    for (const auto& entry : fs::directory_iterator(path_from_text(folder))) {
        holds_this_program = holds_this_program || entry.path().stem() == "platform_test";
    }
    EXPECT_TRUE(holds_this_program);
}

TEST_F(PlatformTest, LibraryLoadsByAbsolutePathAndFindsItsExports) {
    const fs::path folder = root / u8"库 文件夹";
    fs::create_directories(folder);
    const fs::path built = path_from_text(run_directory()) / XL_BUILT_RELATIVE_FOLDER / XL_BUILT_NAME;
    fs::copy_file(built, folder / std::string(library_file_name()));

    const LoadedLibrary library(path_from_text(text_from_path(folder) + "/" + std::string(library_file_name())));
    ASSERT_TRUE(library.loaded());
    EXPECT_NE(library.symbol("xlCreateXMLBookCW"), nullptr);
    EXPECT_EQ(library.symbol("xlNoSuchExportW"), nullptr);

    const LoadedLibrary missing(root / std::string(library_file_name()));
    EXPECT_FALSE(missing.loaded());
    EXPECT_EQ(missing.symbol("xlCreateXMLBookCW"), nullptr);
}

TEST(LibraryImage, IsTheBuiltLibraryByteForByte) {
    const fs::path built = path_from_text(run_directory()) / XL_BUILT_RELATIVE_FOLDER / XL_BUILT_NAME;
    EXPECT_EQ(std::string(embedded_library_image()), read_file(built));
}

bool gone_soon(const fs::path& file) {
    for (int i = 0; i < 200 && fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return !fs::exists(file);
}

// The clean-up script, started detached, removes the library file and then itself, and
// nothing else, whatever its folder is called.
TEST_F(PlatformTest, CleanupScriptRemovesTheLibraryAndItself) {
    for (const char8_t* name : odd_folder_names) {
        const fs::path folder = root / name;
        fs::create_directories(folder);
        const fs::path library = folder / std::string(library_file_name());
        const fs::path script = folder / std::string(cleanup_script_name());
        std::ofstream(library) << "library";
        std::ofstream(folder / "keep.txt") << "stays";
        const std::string library_text = text_from_path(library);
        std::ofstream(script, std::ios::binary) << cleanup_script_body(library_text);

        ASSERT_TRUE(start_detached_script(text_from_path(script), cleanup_script_arguments(library_text), true));
        EXPECT_TRUE(gone_soon(library)) << text_to_utf8(text_from_path(folder));
        EXPECT_TRUE(gone_soon(script)) << text_to_utf8(text_from_path(folder));
        EXPECT_EQ(read_file(folder / "keep.txt"), "stays");
    }
}

TEST(ProgramFiles, CleanupScriptIsPlainAscii) {
    const std::string body = cleanup_script_body(gbk("/运行目录/") + std::string(library_file_name()));
    const bool holds_path = body.find(text_to_utf8(gbk("运行目录"))) != std::string::npos;
    const std::vector<std::string> arguments = cleanup_script_arguments(gbk("/运行目录/libxl"));
    // The path is either inside the script (a shell reads UTF-8) or its argument (cmd reads
    // a script in the console's code page, so the script itself stays ASCII).
    if (arguments.empty()) {
        EXPECT_TRUE(holds_path);
    } else {
        EXPECT_FALSE(holds_path);
        for (const char c : body) EXPECT_LT(static_cast<unsigned char>(c), 0x80u);
    }
}

}  // namespace
}  // namespace strevo
