// Every field of a result reaches the files whole and in its place, in each of the four
// orders: addresses with commas, channels with commas, and empty fields, as real result
// pages hold them.
#include <gtest/gtest.h>

#include "run/run_fixture.h"
#include "run/run_search.h"
#include "support/fake_view.h"
#include "support/records_page.h"
#include "support/search_site.h"
#include "support/workbook_cells.h"

namespace strevo {
namespace {

class Records : public test::RunFixture {};

std::string list_of(const std::vector<test::ExpectedRecord>& records) {
    std::string list;
    for (const auto& r : records) list += r.channel + "," + r.address + "\r\n";
    return list;
}

std::string playlist_of(const std::vector<test::ExpectedRecord>& records) {
    std::string playlist = "#EXTM3U\r\n";
    for (const auto& r : records) playlist += "#EXTINF:-1 ," + r.channel + "\r\n" + r.address + "\r\n";
    return playlist;
}

test::SheetRows sheet_of(const std::vector<test::ExpectedRecord>& records) {
    test::SheetRows rows = {{"电视台", "直播源", "验证时间", "清晰度"}};
    for (const auto& r : records) rows.push_back({r.channel, r.address, r.checked_at, r.resolution});
    return rows;
}

TEST_F(Records, EveryFieldReachesTheFilesWholeInEachOrder) {
    test::SearchSite site(test::records_page_results());
    const struct {
        SortRule rule;
        std::vector<int> order;  // the kept results, by their place on the page (from 1)
    } orders[] = {
        {SortRule::by_station, {1, 3, 4, 7, 2, 5}},
        {SortRule::by_address, {3, 4, 5, 7, 2, 1}},
        {SortRule::by_time, {5, 4, 1, 2, 3, 7}},
        {SortRule::by_resolution, {1, 7, 2, 5, 4, 3}},
    };
    for (const auto& o : orders) {
        SCOPED_TRACE(static_cast<int>(o.rule));
        test::FakeView view;
        view.check = false;
        view.order = o.rule;
        view.keyword_text = "records";
        ASSERT_EQ(run_search(view, options(site.base())), RunOutcome::files_written);
        std::vector<test::ExpectedRecord> expected;
        for (const int i : o.order) expected.push_back(test::records_page_kept().at(static_cast<size_t>(i)));
        EXPECT_EQ(read("TXT直播源_records_未检测.txt"), list_of(expected));
        EXPECT_EQ(read("M3U直播源_records_未检测.m3u"), playlist_of(expected));
        EXPECT_EQ(test::workbook_cells(output("Excel直播源_records_未检测.xlsx")), sheet_of(expected));
        EXPECT_EQ(read("报告_records_未检测.csv"), test::records_page_report());
    }
}

}  // namespace
}  // namespace strevo
