#include "results/sorting.h"

#include <gtest/gtest.h>

#include "text/code_page.h"
#include "text/split.h"

namespace strevo {
namespace {

using Texts = std::vector<std::string>;

// Records written as lines "channel,address,time,resolution", one a line, fields without commas.
std::vector<SourceEntry> records_of(std::string_view lines) {
    std::vector<SourceEntry> records;
    for (const auto& line : split_text(lines, "\r\n")) {
        const std::vector<std::string> f = split_text(line, ",");
        records.push_back({f.at(0), f.at(1), f.at(2), f.at(3)});
    }
    return records;
}

std::string channels_in_order(std::string_view lines, SortRule rule) {
    std::string order;
    for (const auto& record : ordered_records(records_of(lines), rule)) order += record.channel + " ";
    return order;
}

TEST(SortTexts, IgnoresLetterCaseInBothDirections) {
    Texts texts{"c", "B", "a"};
    sort_texts(texts, false);
    EXPECT_EQ(texts, (Texts{"a", "B", "c"}));
    sort_texts(texts, true);
    EXPECT_EQ(texts, (Texts{"c", "B", "a"}));
}

TEST(SortTexts, TextsEqualButForCaseLandWhereTheHalvingSearchPutsThem) {
    Texts mixed{"b", "B", "a", "A", "b", "c"};
    sort_texts(mixed, false);
    EXPECT_EQ(mixed, (Texts{"A", "a", "b", "B", "b", "c"}));
}

TEST(ReverseTexts, LeavesTheMiddleOfAnOddListInPlace) {
    Texts odd{"1", "2", "3"};
    reverse_texts(odd);
    EXPECT_EQ(odd, (Texts{"3", "2", "1"}));
}

TEST(SortTexts, MatchesAStableSortOnDistinctTexts) {
    Texts texts;
    for (int i = 0; i < 500; ++i) texts.push_back(std::to_string((i * 7919) % 1000));
    Texts expected = texts;
    std::stable_sort(expected.begin(), expected.end());
    sort_texts(texts, false);
    EXPECT_EQ(texts, expected);
}

TEST(OrderedRecords, TheFourOrders) {
    const std::string lines =
        "CCTV2,http://b,12-09,720x576\r\n"
        "CCTV10,http://a,12-10,1920x1080\r\n"
        "CCTV1,http://c,12-10," + gbk("未知") + "\r\n"
        "CCTV3,http://d,12-08,1280x720";
    EXPECT_EQ(channels_in_order(lines, SortRule::by_station), "CCTV1 CCTV10 CCTV2 CCTV3 ");
    EXPECT_EQ(channels_in_order(lines, SortRule::by_address), "CCTV10 CCTV2 CCTV1 CCTV3 ");
    EXPECT_EQ(channels_in_order(lines, SortRule::by_resolution), "CCTV3 CCTV10 CCTV2 CCTV1 ");
    // Descending times; equal times ordered by channel, descending too.
    EXPECT_EQ(channels_in_order(lines, SortRule::by_time), "CCTV10 CCTV1 CCTV2 CCTV3 ");
}

// A key decides the place, and the record it was built from is what comes out: fields with
// commas and fields that read 未知 stay where they are, in every order.
TEST(OrderedRecords, RecordsComeOutWholeInEveryOrder) {
    const std::string unknown = gbk("未知");
    const std::vector<SourceEntry> records = {
        {"B", "http://h/i/live_,800,1200,.mp4.csmil/master.m3u8", "t2", "r"},
        {gbk("凤凰卫视，中文台"), "http://f", unknown, "1920x1080,HDR"},
        {unknown, "http://x", "t1", unknown},
    };
    const struct {
        SortRule rule;
        std::vector<size_t> order;  // indexes into records
    } cases[] = {
        {SortRule::by_station, {0, 1, 2}},     // "B" < 凤 (B7EF) < 未 (CEB4) in code page 936
        {SortRule::by_address, {1, 0, 2}},     // http://f < http://h < http://x
        {SortRule::by_time, {1, 0, 2}},        // descending: 未知 > t2 > t1
        {SortRule::by_resolution, {1, 0, 2}},  // "1920x1080,HDR" < "r" < 未知
    };
    for (const auto& c : cases) {
        std::vector<SourceEntry> expected;
        for (const size_t i : c.order) expected.push_back(records[i]);
        EXPECT_EQ(ordered_records(records, c.rule), expected) << static_cast<int>(c.rule);
    }
    EXPECT_TRUE(ordered_records({}, SortRule::by_address).empty());
}

TEST(OrderedRecords, ChineseNamesInGbkOrder) {
    // 安 (B0B2) < 北 (B1B1) < 中 (D6D0) in code page 936; in Unicode 中 (4E2D) < 北 (5317)
    // < 安 (5B89). Every Chinese name follows every name in ASCII.
    const std::string lines = gbk("中央,http://1,t,r\r\n北京,http://2,t,r\r\n安徽,http://3,t,r\r\nZ,http://4,t,r");
    EXPECT_EQ(channels_in_order(lines, SortRule::by_station), gbk("Z 安徽 北京 中央 "));
}

}  // namespace
}  // namespace strevo
