#include "output/xl_binding.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/file_path.h"
#include "platform/program_files.h"
#include "platform/run_directory.h"
#include "support/built_library.h"
#include "support/read_file.h"
#include "text/code_page.h"

namespace strevo {
namespace {

namespace fs = std::filesystem;

fs::path fresh_folder(const std::string& name) {
    const fs::path folder = fs::temp_directory_path() / ("strevo_xl_" + name + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

TEST(XlBook, LifecycleRules) {
    XlBook book(test::built_library());
    EXPECT_TRUE(book.create(XlBookKind::xml));
    EXPECT_FALSE(book.create(XlBookKind::binary));  // not supported; frees the book held before
    EXPECT_FALSE(book.holds_book());
    EXPECT_EQ(book.sheet_index("Sheet1"), -1);
    ASSERT_TRUE(book.create(XlBookKind::xml));
    book.release();
    book.release();
    EXPECT_EQ(book.sheet_count(), 0);
    EXPECT_EQ(book.save(fs::temp_directory_path() / "never.xlsx"), 0);
    std::string name = "x";
    EXPECT_EQ(book.add_sheet(name).handle(), 0);
}

TEST(XlBook, SheetsNamesAndIndexes) {
    XlBook book(test::built_library());
    ASSERT_TRUE(book.create(XlBookKind::xml));
    std::string name = gbk("直播源数据");
    const XlSheet first = book.add_sheet(name);
    EXPECT_NE(first.handle(), 0);
    EXPECT_EQ(name, gbk("直播源数据"));
    book.add_sheet(name);
    EXPECT_EQ(name, "Sheet2");  // the taken name was replaced, in the caller's text too
    EXPECT_EQ(book.sheet_count(), 2);
    EXPECT_EQ(book.sheet_index("Sheet2"), 1);
    EXPECT_EQ(book.sheet_index("sheet2"), -1);  // names compare with case
    EXPECT_EQ(book.get_sheet(0).handle(), first.handle());
    EXPECT_EQ(book.get_sheet(5).handle(), 0);  // past the count: -1 is asked for
    EXPECT_EQ(book.get_sheet(5).write_str(0, 0, "x"), 0);
    EXPECT_EQ(first.write_str(0, 0, gbk("电视台")), 1);
    EXPECT_EQ(first.set_col("B:B", 80.0), 1);
}

TEST(XlBook, SaveAddsSheetAndExtension) {
    const fs::path folder = fresh_folder("save");
    XlBook book(test::built_library());
    ASSERT_TRUE(book.create(XlBookKind::xml));
    EXPECT_NE(book.save(folder / "list"), 0);
    EXPECT_TRUE(fs::exists(folder / "list.xlsx"));
    EXPECT_EQ(book.sheet_count(), 1);
    EXPECT_EQ(book.sheet_index("Sheet1"), 0);
    EXPECT_NE(book.save(folder / "list.dat"), 0);
    EXPECT_TRUE(fs::exists(folder / "list.dat"));
    EXPECT_EQ(book.last_save_error(), std::error_code());
    EXPECT_EQ(book.save(folder / "missing" / "x.xlsx"), 0);
    EXPECT_TRUE(book.last_save_error());  // the cause the library left behind
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
    fs::remove_all(folder);
}

TEST(XlBook, WithoutALibraryNeverHoldsABook) {
    XlBook book;
    EXPECT_FALSE(book.create(XlBookKind::xml));
    EXPECT_EQ(book.sheet_count(), 0);
}

// The program's copy is put back when it has gone (another copy of the program that ended
// removed it), and a file that is there is used as it is.
TEST(XlLibraryCheck, TheProgramsCopyIsRestoredOnlyWhenGone) {
    const fs::path folder = fresh_folder("restore");
    const fs::path path = folder / "copy";
    restore_library({path, "image"});
    EXPECT_EQ(test::read_file(folder / "copy"), "image");
    restore_library({path, "another image"});
    EXPECT_EQ(test::read_file(folder / "copy"), "image");
    fs::remove_all(folder);
}

// A workbook goes where the output folder is, whatever the folder is called: also with
// characters that code page 936 lacks.
TEST(XlBook, SavesIntoAFolderWhateverItIsCalled) {
    const fs::path folder = fresh_folder("save") / u8"整理好的直播源 卫视 tv📺 한국 Ørsted";
    fs::create_directories(folder);
    XlBook book(test::built_library());
    ASSERT_TRUE(book.create(XlBookKind::xml));
    std::string name = gbk("直播源数据");
    EXPECT_EQ(book.add_sheet(name).write_str(0, 0, gbk("湖南卫视")), 1);
    EXPECT_NE(book.save(folder / u8"Excel直播源_卫视_已检测.xlsx"), 0);
    const fs::path saved = folder / u8"Excel直播源_卫视_已检测.xlsx";
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_GT(fs::file_size(saved), 1000u);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);  // no leftovers
    fs::remove_all(folder.parent_path());
}

struct LoadCase {
    const char* file;  // beside the test programs
    bool library_loaded;
    const char* missing;
};

// What keeps the binding from a library is named as a value: the library itself, or the
// first function it lacks. The program decides to end (see the start-up tests).
TEST(XlLibraryCheck, NamesWhatIsMissing) {
    const LoadCase cases[] = {
        {XL_BUILT_NAME, true, nullptr},
        {PARTIAL_XL_NAME, true, "xlCreateXMLBookCW"},  // it has only xlCreateBookCW
        {"no_such_library", false, "xlCreateBookCW"},
    };
    for (const auto& c : cases) {
        const fs::path file = run_directory() / XL_BUILT_RELATIVE_FOLDER / c.file;
        const XlLibrary library = XlLibrary::load(file);
        const std::optional<XlLoadError>& error = library.error();
        ASSERT_EQ(error.has_value(), c.missing != nullptr) << c.file;
        if (!error) continue;
        EXPECT_EQ(error->library_loaded, c.library_loaded) << c.file;
        EXPECT_EQ(error->function, c.missing) << c.file;
    }
}

TEST(XlLibraryCheck, MessageIsACodePage936Text) {
    const XlLoadError error{true, "xlBookSaveW"};
    EXPECT_EQ(error.message(), gbk("无法从 ") + std::string(library_file_name()) + gbk(" 中找到函数 xlBookSaveW。"));
}

}  // namespace
}  // namespace strevo
