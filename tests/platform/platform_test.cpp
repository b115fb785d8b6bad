#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <thread>

#include "platform/detached_process.h"
#include "platform/file_path.h"
#include "platform/folder_lock.h"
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
// And what code page 936 lacks.
const char8_t* const foreign_folder_names[] = {u8"tv📺 한국 Ørsted"};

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

// Paths given as UTF-8 (the command line) and asked for as UTF-16 (the spreadsheet library)
// keep every character, also those code page 936 lacks.
TEST(FilePath, Utf8AndUtf16NamesKeepEveryCharacter) {
    EXPECT_EQ(path_from_utf8("tv📺/한국 Ørsted"), fs::path(u8"tv📺/한국 Ørsted"));
    EXPECT_EQ(utf16_of(fs::path(u8"tv📺 한국")), std::u16string(u"tv📺 한국"));
#ifndef _WIN32
    EXPECT_EQ(utf16_of(fs::path("a\xFF")), std::nullopt);  // no UTF-16 text names this Linux file
#endif
}

// A held file is seen as held by anyone who asks, until it is let go of; a folder's turn is
// one holder's at a time.
TEST_F(PlatformTest, HeldFilesAndTurns) {
    const fs::path file = root / "held";
    std::ofstream(file) << "x";
    EXPECT_FALSE(held_elsewhere(file));
    HeldFile held(file);
    ASSERT_TRUE(held.held());
    HeldFile also_held(file);  // another holder, as a second process would be
    EXPECT_TRUE(also_held.held());
    EXPECT_TRUE(held_elsewhere(file));
    held.release();
    EXPECT_TRUE(held_elsewhere(file));
    also_held.release();
    EXPECT_FALSE(held_elsewhere(file));
    EXPECT_FALSE(held_elsewhere(root / "missing"));
    EXPECT_FALSE(HeldFile(root / "missing").held());

    std::atomic<bool> first_done{false};
    std::optional<FolderLock> first(std::in_place, root);
    ASSERT_TRUE(first->held());
    std::thread second([&] {
        const FolderLock turn(root);
        EXPECT_TRUE(turn.held());
        EXPECT_TRUE(first_done.load());
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the second waits meanwhile
    first_done = true;
    first.reset();
    second.join();
    EXPECT_FALSE(FolderLock(root / "missing").held());
}

TEST(RunDirectory, IsTheFolderOfTheProgram) {
    const fs::path folder = run_directory();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(folder.has_filename());
    bool holds_this_program = false;
    for (const auto& entry : fs::directory_iterator(folder)) {
        holds_this_program = holds_this_program || entry.path().stem() == "platform_test";
    }
    EXPECT_TRUE(holds_this_program);
}

// The image the program carries, written as the program writes it: without its debugging
// information it still loads and exports what the program looks up.
TEST_F(PlatformTest, LibraryLoadsByAbsolutePathAndFindsItsExports) {
    const fs::path folder = root / u8"库 文件夹";
    fs::create_directories(folder);
    std::ofstream(folder / library_file_name(), std::ios::binary) << embedded_library_image();

    const LoadedLibrary library(folder / library_file_name());
    ASSERT_TRUE(library.loaded());
    EXPECT_NE(library.symbol("xlCreateXMLBookCW"), nullptr);
    EXPECT_EQ(library.symbol("xlNoSuchExportW"), nullptr);

    const LoadedLibrary missing(root / std::string(library_file_name()));
    EXPECT_FALSE(missing.loaded());
    EXPECT_EQ(missing.symbol("xlCreateXMLBookCW"), nullptr);
}

TEST(LibraryImage, IsTheBuiltImageByteForByte) {
    EXPECT_EQ(std::string(embedded_library_image()), read_file(run_directory() / XL_IMAGE_RELATIVE_PATH));
}

bool gone_soon(const fs::path& file) {
    for (int i = 0; i < 200 && fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return !fs::exists(file);
}

// The clean-up script, started detached, removes the library file and then itself, and
// nothing else, whatever its folder is called.
TEST_F(PlatformTest, CleanupScriptRemovesTheLibraryAndItself) {
    std::vector<const char8_t*> names(std::begin(odd_folder_names), std::end(odd_folder_names));
    names.insert(names.end(), std::begin(foreign_folder_names), std::end(foreign_folder_names));
    for (const char8_t* name : names) {
        const fs::path folder = root / name;
        fs::create_directories(folder);
        const fs::path library = folder / std::string(library_file_name());
        const fs::path script = folder / std::string(cleanup_script_name());
        std::ofstream(library) << "library";
        std::ofstream(folder / "keep.txt") << "stays";
        std::ofstream(script, std::ios::binary) << cleanup_script_body(library);

        ASSERT_TRUE(start_detached_script(script, cleanup_script_arguments(library), true));
        EXPECT_TRUE(gone_soon(library)) << text_to_utf8(text_from_path(folder));
        EXPECT_TRUE(gone_soon(script)) << text_to_utf8(text_from_path(folder));
        EXPECT_EQ(read_file(folder / "keep.txt"), "stays");
    }
}

TEST(ProgramFiles, CleanupScriptIsPlainAscii) {
    const fs::path library = fs::path(u8"/运行目录") / library_file_name();
    const std::string body = cleanup_script_body(library);
    const bool holds_path = body.find("运行目录") != std::string::npos;
    const std::vector<fs::path> arguments = cleanup_script_arguments(library);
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
