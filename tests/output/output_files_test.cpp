#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "output/file_failures.h"
#include "output/output_folder.h"
#include "output/run_output.h"
#include "platform/file_path.h"
#include "support/built_library.h"
#include "support/read_file.h"
#include "text/code_page.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace strevo {
namespace {

namespace fs = std::filesystem;

using test::read_file;

class OutputFiles : public testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("strevo_out_" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "run dir");
        run_dir = root / "run dir";
    }
    void TearDown() override { fs::remove_all(root); }

    RunOutput output_with(const std::vector<SourceEntry>& records) {
        RunOutput output(test::built_library());
        output.start_workbook();
        output.add_records(records);
        return output;
    }
    // Saves as a run does, into the run directory's output folder; the file not written.
    std::optional<FileFailure> save(RunOutput output, std::string_view keyword, bool checked = true,
                                    std::string_view report = "report") {
        const fs::path folder = output_folder(run_dir);
        create_folder_path(folder);
        return output.save(output_paths(folder, safe_keyword(keyword), checked), report);
    }

    fs::path root;
    fs::path run_dir;
};

TEST(OutputNames, SafeKeywordAndTags) {
    EXPECT_EQ(safe_keyword("a/b:c"), "abc");
    EXPECT_EQ(safe_keyword("<>*|:\"?/\\"), "");
    EXPECT_EQ(safe_keyword(gbk("卫视 Ｘ")), gbk("卫视 Ｘ"));
    EXPECT_EQ(safe_keyword("\x81\x5C|x"), "\x81\x5Cx");  // a trail byte 5C is no backslash
    EXPECT_EQ(output_folder("r"), fs::path("r") / u8"整理好的直播源");
    const OutputPaths checked = output_paths(output_folder("r"), "CCTV", true);
    EXPECT_EQ(checked.workbook,
              fs::path(u8"r/整理好的直播源/Excel直播源_CCTV_已检测.xlsx").make_preferred());
    EXPECT_EQ(checked.playlist,
              fs::path(u8"r/整理好的直播源/M3U直播源_CCTV_已检测.m3u").make_preferred());
    EXPECT_EQ(checked.list,
              fs::path(u8"r/整理好的直播源/TXT直播源_CCTV_已检测.txt").make_preferred());
    EXPECT_EQ(checked.report, fs::path(u8"r/整理好的直播源/报告_CCTV_已检测.csv").make_preferred());
    EXPECT_EQ(output_paths("o", "", false).workbook,
              fs::path(u8"o/Excel直播源__未检测.xlsx").make_preferred());
}

TEST_F(OutputFiles, ARunLeavesItsFourFiles) {
    EXPECT_EQ(save(output_with({{gbk("湖南卫视"), "http://a/1.m3u8", "12-10", "1920x1080"},
                                {gbk("未知"), "http://b/2", "12-09", gbk("未知")}}),
                   gbk("卫视/a:b"), true, "the report"),
              std::nullopt);
    const fs::path folder = root / "run dir" / u8"整理好的直播源";
    EXPECT_EQ(read_file(folder / u8"M3U直播源_卫视ab_已检测.m3u"),
              "#EXTM3U\r\n#EXTINF:-1 ,湖南卫视\r\nhttp://a/1.m3u8\r\n#EXTINF:-1 ,未知\r\nhttp://b/2\r\n");
    EXPECT_EQ(read_file(folder / u8"TXT直播源_卫视ab_已检测.txt"), "湖南卫视,http://a/1.m3u8\r\n未知,http://b/2\r\n");
    EXPECT_TRUE(fs::exists(folder / u8"Excel直播源_卫视ab_已检测.xlsx"));
    EXPECT_EQ(read_file(folder / u8"报告_卫视ab_已检测.csv"), "the report");

    // the other tag writes a second set beside the first
    EXPECT_EQ(save(output_with({{"A", "http://a", "t", "r"}}), gbk("卫视/a:b"), false),
              std::nullopt);
    EXPECT_EQ(read_file(folder / u8"TXT直播源_卫视ab_未检测.txt"), "A,http://a\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 8);
}

// Whatever the keyword, the three files are plain names directly inside the output folder.
// 0x80 (the euro sign) and 0xFF are single bytes, so a "/" after them is a separator; a
// lead byte without its trail goes with the character after it; "." and ".." only ever
// sit between the prefix and the tag.
TEST_F(OutputFiles, AnyKeywordLandsDirectlyInTheFolder) {
    struct Case {
        std::string keyword, safe;
    };
    std::vector<Case> cases = {
        {"CCTV", "CCTV"},
        {gbk("卫视 Ｘ"), gbk("卫视 Ｘ")},
        {"\x80/", "\x80"},
        {"\x80\\x", "\x80x"},
        {"\xFF/", "\xFF"},
        {"\x81/", ""},
        {"\x81\x5C|x", "\x81\x5Cx"},   // the trail byte 5C is no backslash
        {"\x81*\x81|", "\x81|"},        // with "*" gone, no byte moves to a new character
        {".", "."},
        {"..", ".."},
        {"../..", "...."},
        {"a\r\nb\tc", "abc"},
        {std::string("a\0b", 3), "ab"},
    };
    for (const char forbidden : std::string_view("<>*|:\"?/\\")) {
        cases.push_back({gbk("卫") + forbidden + "x", gbk("卫") + "x"});
    }
    const fs::path folder = root / "run dir" / u8"整理好的直播源";
    for (const auto& [keyword, safe] : cases) {
        SCOPED_TRACE(testing::PrintToString(keyword));
        EXPECT_EQ(safe_keyword(keyword), safe);
        fs::remove_all(folder);
        EXPECT_EQ(save(output_with({{"A", "http://a", "t", "r"}}), keyword), std::nullopt);
        const std::string name = text_to_utf8(safe) + "_已检测";
        std::set<std::string> expected = {"Excel直播源_" + name + ".xlsx",
                                          "M3U直播源_" + name + ".m3u",
                                          "TXT直播源_" + name + ".txt", "报告_" + name + ".csv"};
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            EXPECT_TRUE(entry.is_regular_file()) << entry.path();
            const std::u8string file_name = entry.path().filename().u8string();
            found.insert(std::string(file_name.begin(), file_name.end()));
        }
        EXPECT_EQ(found, expected);
    }
}

TEST_F(OutputFiles, AFileThatCannotBeWrittenIsNamedWithItsCause) {
    std::ofstream(root / "run dir" / u8"整理好的直播源") << "a file where the folder belongs";
    const std::optional<FileFailure> failure =
        save(output_with({{"A", "http://a", "t", "r"}}), "CCTV");
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->file, output_paths(output_folder(run_dir), "CCTV", true).workbook);
    EXPECT_NE(text_to_utf8(unsaved_files_message(*failure))
                  .find("Excel直播源_CCTV_已检测.xlsx\r\n原因："),
              std::string::npos);
}

// A set goes in whole or not at all: one file that cannot take its place (a folder holds
// its name) keeps every earlier file of the set as it was, and leaves no temporary file.
TEST_F(OutputFiles, ASetIsSavedWholeOrNotAtAll) {
    ASSERT_EQ(save(output_with({{"A", "http://a", "t", "r"}}), "CCTV", true, "earlier report"),
              std::nullopt);
    const fs::path folder = output_folder(run_dir);
    std::map<fs::path, std::string> earlier;
    for (const auto& entry : fs::directory_iterator(folder))
        earlier[entry.path()] = read_file(entry.path());
    const fs::path list = output_paths(folder, "CCTV", true).list;
    fs::remove(list);
    fs::create_directories(list / "inside");
    earlier.erase(list);

    const std::optional<FileFailure> failure =
        save(output_with({{"B", "http://b", "t", "r"}, {"C", "http://c", "t", "r"}}), "CCTV", true,
             "new report");
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->file, list);
    EXPECT_EQ(text_to_utf8(write_failure_cause(failure->file, failure->error)),
              "那里有一个同名的文件夹");
    for (const auto& [file, content] : earlier) EXPECT_EQ(read_file(file), content) << file;
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()),
              4);  // no temporary file
}

TEST_F(OutputFiles, AWriteReplacesTheWholeFile) {
    const fs::path path = root / "list.txt";
    ASSERT_TRUE(write_whole_file(path, "earlier"));
    EXPECT_TRUE(write_whole_file(path, ""));  // an empty buffer leaves an empty file
    EXPECT_EQ(read_file(path), "");
    EXPECT_FALSE(write_whole_file("", "x"));
}

// A save that was killed half-way left its temporary file; the next save of the same file
// removes it, and nothing that only looks alike. Temporary files are named after the process
// that writes them; the spreadsheet library's own sit beside the program's.
TEST_F(OutputFiles, ASaveRemovesWhatInterruptedSavesOfItsFileLeft) {
    const std::vector<std::string> left = {"列表.txt.part123", "列表.txt.part98765432109876543210",
                                           "列表.txt.part77-123", "列表.txt.part77-123.part77-456"};
    const std::vector<std::string> kept = {"列表.txt.partial",     "列表.txt.part12x",
                                           "列表.txt.part-1",      "其他.txt.part1",
                                           "列表.txt.part1.partx", "列表.txt"};
    for (const auto& name : left) std::ofstream(root / test::utf8_path(name)) << "half";
    for (const auto& name : kept) std::ofstream(root / test::utf8_path(name)) << "other";
    const SetFile list[] = {{root / test::utf8_path("列表.txt"), [](const fs::path& temporary) {
                                 return write_new_file(temporary, "new");
                             }}};
    ASSERT_EQ(save_as_one_set(list), std::nullopt);
    for (const auto& name : left) EXPECT_FALSE(fs::exists(root / test::utf8_path(name))) << name;
    for (const auto& name : kept) EXPECT_TRUE(fs::exists(root / test::utf8_path(name))) << name;
    EXPECT_EQ(read_file(root / test::utf8_path("列表.txt")), "new");
}

// A file that cannot take the target's place (a folder holds the name) keeps what is there
// and leaves nothing beside it.
TEST_F(OutputFiles, FailedRenameKeepsWhatIsThere) {
    fs::create_directories(root / u8"列表.txt" / "inside");
    EXPECT_FALSE(write_whole_file(root / u8"列表.txt", "new"));
    EXPECT_TRUE(fs::is_directory(root / u8"列表.txt" / "inside"));
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 2);
}

#ifndef _WIN32
TEST_F(OutputFiles, FailedWriteKeepsTheEarlierFile) {
    const fs::path target = root / "list.txt";
    const fs::path& path = target;
    ASSERT_TRUE(write_whole_file(path, "earlier"));

    // A file-size limit makes the next write fail half-way.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit{};
    getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit small = old_limit;
    small.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool written = static_cast<bool>(write_whole_file(path, std::string(1000, 'x')));
    setrlimit(RLIMIT_FSIZE, &old_limit);

    EXPECT_FALSE(written);
    EXPECT_EQ(read_file(target), "earlier");
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 2);  // no leftovers
}
#endif

}  // namespace
}  // namespace strevo
