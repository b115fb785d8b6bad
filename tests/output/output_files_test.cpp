#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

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
        run_dir = text_from_path(root / "run dir");
    }
    void TearDown() override { fs::remove_all(root); }

    RunOutput output_with(const std::vector<SourceEntry>& records) {
        RunOutput output(test::built_library());
        output.start_workbook();
        output.add_records(records);
        return output;
    }
    // Saves as a run does, into the run directory's output folder; the files not written.
    std::vector<std::string> save(RunOutput output, std::string_view keyword, bool checked = true) {
        const std::string folder = output_folder(run_dir);
        create_folder_path(folder);
        return output.save(output_paths(folder, safe_keyword(keyword), checked));
    }

    fs::path root;
    std::string run_dir;
};

TEST(OutputNames, SafeKeywordAndTags) {
    EXPECT_EQ(safe_keyword("a/b:c"), "abc");
    EXPECT_EQ(safe_keyword("<>*|:\"?/\\"), "");
    EXPECT_EQ(safe_keyword(gbk("卫视 Ｘ")), gbk("卫视 Ｘ"));
    EXPECT_EQ(safe_keyword("\x81\x5C|x"), "\x81\x5Cx");  // a trail byte 5C is no backslash
    EXPECT_EQ(output_folder("/r"), gbk("/r/整理好的直播源/"));
    const OutputPaths checked = output_paths(output_folder("/r"), "CCTV", true);
    EXPECT_EQ(checked.workbook, gbk("/r/整理好的直播源/Excel直播源_CCTV_已检测.xlsx"));
    EXPECT_EQ(checked.playlist, gbk("/r/整理好的直播源/M3U直播源_CCTV_已检测.m3u"));
    EXPECT_EQ(checked.list, gbk("/r/整理好的直播源/TXT直播源_CCTV_已检测.txt"));
    EXPECT_EQ(checked.report, gbk("/r/整理好的直播源/报告_CCTV_已检测.csv"));
    EXPECT_EQ(output_paths("/o/", "", false).workbook, gbk("/o/Excel直播源__未检测.xlsx"));
}

TEST_F(OutputFiles, ARunLeavesItsThreeFiles) {
    EXPECT_TRUE(save(output_with({{gbk("湖南卫视"), "http://a/1.m3u8", "12-10", "1920x1080"},
                                  {gbk("未知"), "http://b/2", "12-09", gbk("未知")}}),
                     gbk("卫视/a:b"))
                    .empty());
    const fs::path folder = root / "run dir" / u8"整理好的直播源";
    EXPECT_EQ(read_file(folder / u8"M3U直播源_卫视ab_已检测.m3u"),
              "#EXTM3U\r\n#EXTINF:-1 ,湖南卫视\r\nhttp://a/1.m3u8\r\n#EXTINF:-1 ,未知\r\nhttp://b/2\r\n");
    EXPECT_EQ(read_file(folder / u8"TXT直播源_卫视ab_已检测.txt"), "湖南卫视,http://a/1.m3u8\r\n未知,http://b/2\r\n");
    EXPECT_TRUE(fs::exists(folder / u8"Excel直播源_卫视ab_已检测.xlsx"));

    // the other tag writes a second set beside the first
    EXPECT_TRUE(save(output_with({{"A", "http://a", "t", "r"}}), gbk("卫视/a:b"), false).empty());
    EXPECT_EQ(read_file(folder / u8"TXT直播源_卫视ab_未检测.txt"), "A,http://a\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 6);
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
        EXPECT_TRUE(save(output_with({{"A", "http://a", "t", "r"}}), keyword).empty());
        const std::string name = text_to_utf8(safe) + "_已检测";
        std::set<std::string> expected = {"Excel直播源_" + name + ".xlsx", "M3U直播源_" + name + ".m3u",
                                          "TXT直播源_" + name + ".txt"};
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            EXPECT_TRUE(entry.is_regular_file()) << entry.path();
            const std::u8string file_name = entry.path().filename().u8string();
            found.insert(std::string(file_name.begin(), file_name.end()));
        }
        EXPECT_EQ(found, expected);
    }
}

TEST_F(OutputFiles, AFileThatCannotBeWrittenIsNamed) {
    std::ofstream(root / "run dir" / u8"整理好的直播源") << "a file where the folder belongs";
    const std::vector<std::string> failed = save(output_with({{"A", "http://a", "t", "r"}}), "CCTV");
    const OutputPaths paths = output_paths(output_folder(run_dir), "CCTV", true);
    EXPECT_EQ(failed, (std::vector<std::string>{paths.workbook, paths.playlist, paths.list}));
}

TEST_F(OutputFiles, AWriteReplacesTheWholeFile) {
    const std::string path = text_from_path(root / "list.txt");
    ASSERT_TRUE(write_whole_file(path, "earlier"));
    EXPECT_TRUE(write_whole_file(path, ""));  // an empty buffer leaves an empty file
    EXPECT_EQ(read_file(root / "list.txt"), "");
    EXPECT_FALSE(write_whole_file("", "x"));
}

// A save that was killed half-way left its temporary file; the next save of the same file
// removes it, and nothing that only looks alike.
TEST_F(OutputFiles, ASaveRemovesWhatInterruptedSavesOfItsFileLeft) {
    const std::vector<std::string> left = {"列表.txt.part123", "列表.txt.part98765432109876543210"};
    const std::vector<std::string> kept = {"列表.txt.partial", "列表.txt.part12x", "其他.txt.part1", "列表.txt"};
    for (const auto& name : left) std::ofstream(root / test::utf8_path(name)) << "half";
    for (const auto& name : kept) std::ofstream(root / test::utf8_path(name)) << "other";
    ASSERT_TRUE(write_whole_file(text_from_path(root / test::utf8_path("列表.txt")), "new"));
    for (const auto& name : left) EXPECT_FALSE(fs::exists(root / test::utf8_path(name))) << name;
    for (const auto& name : kept) EXPECT_TRUE(fs::exists(root / test::utf8_path(name))) << name;
    EXPECT_EQ(read_file(root / test::utf8_path("列表.txt")), "new");
}

// A file that cannot take the target's place (a folder holds the name) keeps what is there
// and leaves nothing beside it.
TEST_F(OutputFiles, FailedRenameKeepsWhatIsThere) {
    fs::create_directories(root / u8"列表.txt" / "inside");
    EXPECT_FALSE(write_whole_file(text_from_path(root / u8"列表.txt"), "new"));
    EXPECT_TRUE(fs::is_directory(root / u8"列表.txt" / "inside"));
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 2);
}

#ifndef _WIN32
TEST_F(OutputFiles, FailedWriteKeepsTheEarlierFile) {
    const fs::path target = root / "list.txt";
    const std::string path = text_from_path(target);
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
