/*
 * Checks channel_key, the key by which a name found in a search is matched to a lineup channel.
 * Names are turned to the program's text form with gbk before keying, and keys are turned back
 * with text_to_utf8 for messages and comparison.
 */
#include "lineup/channel_name.h"

#include <gtest/gtest.h>

#include "text/code_page.h"

namespace strevo {
namespace {

// One case: a found name, a lineup name, and whether their keys must be equal. The table has
// width, case, hyphens, blanks, traditional forms and quality words such as HD or 高清 falling away,
// while digits, a plus sign and a 4K inside a CCTV name still tell channels apart.
struct NamePair {
    const char* found;  // UTF-8
    const char* lineup;
    bool same;
};

// Every pair is compared through its keys, as a run compares a found name with the lineup.
constexpr NamePair pairs[] = {
    {"CCTV1", "CCTV1", true},
    {"cctv-1 高清", "CCTV1", true},
    {"CCTV-1", "CCTV1", true},
    {"CCTV_1 HD", "CCTV1", true},
    {"CCTV1HD", "CCTV1", true},
    {"CCTV1 FHD", "CCTV1", true},
    {"CCTV1 1080P", "CCTV1", true},
    {"ＣＣＴＶ１", "CCTV1", true},
    {"ｃｃｔｖ－１", "CCTV1", true},
    {"CCTV10", "CCTV1", false},
    {"CCTV10 高清", "CCTV1", false},
    {"CCTV1综合", "CCTV1", false},
    {"CCTV1综合", "CCTV-1综合", true},
    {"CCTV5+", "CCTV5", false},
    {"CCTV5+ 高清", "CCTV5+", true},
    {"CCTV-5+", "CCTV5+", true},
    {"CCTV4K", "CCTV4", false},
    {"CCTV-4K", "CCTV", false},
    {"CCTV4K", "CCTV-4K", true},
    {"CCTV8K", "CCTV4K", false},
    {"鳳凰衛視", "凤凰卫视", true},
    {"鳳凰衛視中文臺", "凤凰卫视中文台", true},
    {"湖南衛視 高清", "湖南卫视", true},
    {"湖南卫视HD", "湖南卫视", true},
    {"湖南卫视4K", "湖南卫视", true},
    {"湖南卫视超清", "湖南卫视", true},
    {"湖南卫视 蓝光", "湖南卫视", true},
    {"东方卫视·标清", "东方卫视", true},
    {"黑龍江衛視", "黑龙江卫视", true},
    {"廣東衛視", "广东卫视", true},
    {"CGTN HD", "CGTN", true},
    {"CGTN", "CGT", false},
    {"湖南卫视", "湖北卫视", false},
    {"高清", "高", false},
    {"HD", "", false},
};

TEST(ChannelKey, NamesOfOneChannelShareAKeyAndOthersDoNot) {
    for (const NamePair& pair : pairs) {
        const std::string found = channel_key(gbk(pair.found));
        const std::string lineup = channel_key(gbk(pair.lineup));
        EXPECT_EQ(found == lineup, pair.same) << pair.found << " / " << pair.lineup << ": "
                                              << text_to_utf8(found) << " / " << text_to_utf8(lineup);
    }
}

// Keys are compared as exact UTF-8 text, so a name must give the same key whatever the system's
// code page. A name made only of a quality word keeps that word.
TEST(ChannelKey, KeysAreTheSameOnEverySystem) {
    const std::pair<const char*, const char*> keys[] = {
        {"cctv-1 高清", "CCTV1"},       {"ＣＣＴＶ５＋", "CCTV5+"},  {"鳳凰衛視", "凤凰卫视"},
        {"CCTV-4K 超高清", "CCTV4K"}, {"  湖南·衛視 HD ", "湖南卫视"}, {"高清", "高清"},
    };
    for (const auto& [name, key] : keys) EXPECT_EQ(text_to_utf8(channel_key(gbk(name))), key) << name;
}

}  // namespace
}  // namespace strevo
