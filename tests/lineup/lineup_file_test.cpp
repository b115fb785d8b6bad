/*
 * Reads lineup files through read_lineup_text and read_lineup_file and checks the Lineup they
 * give: its groups, its channels with their aliases, key lookups with channel_of, and a channel's
 * search terms. One sample lineup is encoded five ways and must read the same each time. Built
 * byte strings check that a bad file is refused with a LineupProblem and the line at fault, and a
 * temporary folder checks a missing file, a folder and a non-ASCII file name.
 */
#include "lineup/lineup_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "text/code_page.h"

namespace strevo {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// One lineup that uses every kind of line, in UTF-8 with LF.
constexpr std::string_view sample =
    "# 我的频道\n"
    "CGTN\n"
    "央视频道,#genre#\n"
    "CCTV1|CCTV-1|CCTV1综合\n"
    "\n"
    "CCTV5+,http://a.example/5p.m3u8\n"
    "卫视频道,#genre#\n"
    "湖南卫视,http://b.example/hn.m3u8\n"
    "湖南衛視 高清,http://c.example/hn.m3u8\n"
    "  鳳凰衛視|凤凰中文  \n"
    "央视频道,#genre#\n"
    "cctv-1,http://d.example/1.m3u8\n"
    "CCTV2\n";

// Encodes UTF-8 text as UTF-16: the byte-order mark comes first, FF FE for little-endian or FE FF
// for big-endian, then each code unit follows in that byte order.
std::string utf16(std::string_view utf8, bool big_endian) {
    std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : multibyte_to_utf16(utf8, code_page_utf8)) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += big_endian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

std::string with_crlf(std::string_view text) {
    std::string result;
    for (const char c : text) result += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return result;
}

// A lineup channel in UTF-8, with its group's name in place of the group index, so whole lineups
// compare in one EXPECT_EQ.
struct ChannelView {
    std::string group, name;
    std::vector<std::string> aliases;
    bool operator==(const ChannelView&) const = default;
};

std::vector<ChannelView> channels_of(const Lineup& lineup) {
    std::vector<ChannelView> views;
    for (const LineupChannel& c : lineup.channels()) {
        ChannelView view{text_to_utf8(lineup.groups()[static_cast<size_t>(c.group)]), text_to_utf8(c.name), {}};
        for (const std::string& alias : c.aliases) view.aliases.push_back(text_to_utf8(alias));
        views.push_back(view);
    }
    return views;
}

TEST(LineupFile, EveryEncodingReadsAsTheSameLineup) {
    const std::pair<const char*, std::string> files[] = {
        {"UTF-8", std::string(sample)},
        {"UTF-8 with its mark, CR LF", "\xEF\xBB\xBF" + with_crlf(sample)},
        {"UTF-16 LE", utf16(sample, false)},
        {"UTF-16 BE, CR LF", utf16(with_crlf(sample), true)},
        {"GBK, CR LF", gbk(with_crlf(sample))},
    };
    // CGTN comes before any genre line, so it goes into a group of its own. A name whose key
    // matches an earlier channel joins it as an alias, as cctv-1 and 湖南衛視 高清 do. The second 央视频道
    // line reuses that group, hence three groups. Blanks around a line are trimmed, and a
    // channel's first name stays its name.
    const std::vector<ChannelView> expected = {
        {"未分组", "CGTN", {}},
        {"央视频道", "CCTV1", {"CCTV-1", "CCTV1综合", "cctv-1"}},
        {"央视频道", "CCTV5+", {}},
        {"卫视频道", "湖南卫视", {"湖南衛視 高清"}},
        {"卫视频道", "鳳凰衛視", {"凤凰中文"}},
        {"央视频道", "CCTV2", {}},
    };
    for (const auto& [encoding, bytes] : files) {
        const LineupRead read = read_lineup_text(bytes);
        ASSERT_TRUE(read.lineup) << encoding << ": problem " << static_cast<int>(read.problem) << " line " << read.line;
        EXPECT_EQ(channels_of(*read.lineup), expected) << encoding;
        EXPECT_EQ(read.lineup->groups().size(), 3u) << encoding;
    }
}

// Indexes are positions in channels(): 1 is CCTV1, reached by the key of CCTV1综合, and 4 is 鳳凰衛視,
// which 凤凰卫视 reaches by key. CCTV5 misses CCTV5+.
TEST(LineupFile, FoundNamesFindTheirChannelByKey) {
    const Lineup lineup = *read_lineup_text(sample).lineup;
    EXPECT_EQ(lineup.channel_of(gbk("CCTV-1 高清")), 1);
    EXPECT_EQ(lineup.channel_of(gbk("CCTV1综合")), 1);
    EXPECT_EQ(lineup.channel_of(gbk("CCTV10")), std::nullopt);
    EXPECT_EQ(lineup.channel_of(gbk("CCTV5")), std::nullopt);
    EXPECT_EQ(lineup.channel_of(gbk("凤凰卫视")), 4);
}

// Of CCTV1, CCTV-1, CCTV1综合 and cctv-1, the last two contain an earlier term, so only two terms
// remain. cctv-1 shows that letter case does not keep a term apart.
TEST(LineupFile, AChannelIsSearchedByNamesThatNoEarlierTermContains) {
    const Lineup lineup = *read_lineup_text(sample).lineup;
    std::vector<std::string> terms;
    for (const std::string& term : search_terms(lineup.channels()[1])) terms.push_back(text_to_utf8(term));
    EXPECT_THAT(terms, ElementsAre("CCTV1", "CCTV-1"));
}

struct Refusal {
    const char* what;
    std::string bytes;
    LineupProblem problem;
    int line;
};

TEST(LineupFile, BadFilesAreRefusedWithTheLineAtFault) {
    std::string many;
    for (int i = 1; i <= lineup_channel_limit + 1; ++i) many += "C" + std::to_string(i) + "\n";
    const Refusal refusals[] = {
        {"no byte", "", LineupProblem::empty, 0},
        {"a mark alone", "\xEF\xBB\xBF", LineupProblem::empty, 0},
        {"not text", "CCTV1\n\xFF\xFE\xFF", LineupProblem::not_text, 0},
        {"a lead byte alone", "CCTV1\n\x81", LineupProblem::not_text, 0},
        {"UTF-16 cut short", "\xFF\xFE" "C\0C", LineupProblem::not_text, 0},
        {"a lone surrogate", std::string("\xFF\xFE" "C\0\x00\xD8", 6), LineupProblem::not_text, 0},
        {"a tab", "CCTV1\nCCTV\t2\n", LineupProblem::control_character, 2},
        {"a zero byte", std::string("CCTV1\n\nCC\0TV3\n", 14), LineupProblem::control_character, 3},
        {"a zero unit", utf16("A\nB\n", false) + std::string("\0\0", 2), LineupProblem::control_character, 3},
        {"a lone CR", "CCTV1\rCCTV2\n", LineupProblem::control_character, 1},
        {"groups only", "央视频道,#genre#\n# CCTV1\n\n", LineupProblem::no_channel, 0},
        {"too many", many, LineupProblem::too_many_channels, lineup_channel_limit + 1},
        {"too long", "A\n" + std::string(lineup_line_limit + 1, 'x') + "\n", LineupProblem::line_too_long, 2},
    };
    for (const Refusal& r : refusals) {
        const LineupRead read = read_lineup_text(r.bytes);
        EXPECT_FALSE(read.lineup) << r.what;
        EXPECT_EQ(read.problem, r.problem) << r.what;
        EXPECT_EQ(read.line, r.line) << r.what;
    }
    // A line of exactly lineup_line_limit characters is still read, so the limit is inclusive.
    EXPECT_TRUE(read_lineup_text(std::string(lineup_line_limit, 'x')).lineup) << "a line at the limit";
}

TEST(LineupFile, AFileThatIsNoLineupFileIsRefused) {
    // The random seed names the folder, and remove_all clears anything a run with the same seed
    // left behind, so a stale file cannot change the results.
    const fs::path folder = fs::temp_directory_path() / ("strevo-lineup-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(folder);
    fs::create_directories(folder / "folder.txt");
    EXPECT_EQ(read_lineup_file(folder / "missing.txt").problem, LineupProblem::missing);
    EXPECT_EQ(read_lineup_file(folder / "folder.txt").problem, LineupProblem::folder);
    {
        std::ofstream(folder / fs::path(u8"频道.txt"), std::ios::binary) << gbk("CCTV1\r\n");
    }
    const LineupRead read = read_lineup_file(folder / fs::path(u8"频道.txt"));
    ASSERT_TRUE(read.lineup);
    EXPECT_EQ(read.lineup->channels().size(), 1u);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace strevo
