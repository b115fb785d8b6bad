// A whole lineup run against a site that answers each search term with its own results.
#include "run/lineup_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "run/run_fixture.h"
#include "support/fake_view.h"
#include "support/search_site.h"

namespace strevo {
namespace {

using test::SiteResult;
using ::testing::HasSubstr;

// Four channels in two groups: the "|" line is one channel, CCTV1, with other names, and the
// expected files show its matches written under CCTV1; CCTV2 has no answer on the site, so it ends
// with no source.
constexpr std::string_view lineup_text =
    "央视频道,#genre#\n"
    "CCTV1|CCTV-1|CCTV1综合\n"
    "CCTV5+\n"
    "CCTV2\n"
    "卫视频道,#genre#\n"
    "湖南卫视\n";

class LineupRunTest : public test::RunFixture {
  protected:
    void SetUp() override {
        RunFixture::SetUp();
        // The lineup sits in the run folder, so the bad-lineup test expects it to be the only file
        // there.
        lineup = folder / std::filesystem::path(u8"我的清单.txt");
        std::ofstream(lineup, std::ios::binary) << lineup_text;
    }
    // Results per search term, chosen to exercise each outcome: a near name (CCTV10) outside the
    // lineup, a bad playlist, an address already found under CCTV1 again under CCTV-1, and a
    // traditional-script spelling of 湖南卫视.
    std::map<std::string, std::vector<SiteResult>> answers() const {
        return {
            {"CCTV1",
             {{"CCTV1", at("/live/1.m3u8")},
              {"CCTV10", at("/live/10.m3u8")},
              {"CCTV-1 高清", at("/live/2.m3u8")},
              {"CCTV1", at("/bad/3.m3u8")}}},
            {"CCTV-1", {{"CCTV-1", at("/live/1.m3u8")}, {"cctv1", at("/live/4.m3u8")}}},
            {"CCTV5+", {{"CCTV5+", at("/live/5.m3u8")}, {"CCTV5", at("/live/6.m3u8")}}},
            {"湖南卫视", {{"湖南衛視", at("/live/7.m3u8")}}},
        };
    }
    std::string at(const std::string& path) const { return streams.at(path); }
    RunOutcome run() { return run_lineup(view, options(site.base()), lineup); }

    // Declared before site: site's initializer calls answers(), which calls at() on streams, so
    // this order must hold.
    test::StreamServer streams;
    test::SearchSite site{test::SearchSite::ByKeyword{answers()}};
    test::FakeView view;
    std::filesystem::path lineup;
};

TEST_F(LineupRunTest, WritesEachChannelsLiveSourcesInTheLineupsGroupsAndOrder) {
    ASSERT_EQ(run(), RunOutcome::files_written);
    EXPECT_EQ(site.page_requests(), 5) << "CCTV1, CCTV-1, CCTV5+, CCTV2 and 湖南卫视, each once";
    // Entries follow the lineup's order and take its first name; /live/1.m3u8 appears once
    // although both CCTV1 and CCTV-1 return it.
    EXPECT_EQ(read("M3U直播源_我的清单_已检测.m3u"),
              "#EXTM3U\r\n"
              "#EXTINF:-1 tvg-name=\"CCTV1\" group-title=\"央视频道\",CCTV1\r\n" + at("/live/1.m3u8") + "\r\n"
              "#EXTINF:-1 tvg-name=\"CCTV1\" group-title=\"央视频道\",CCTV1\r\n" + at("/live/2.m3u8") + "\r\n"
              "#EXTINF:-1 tvg-name=\"CCTV1\" group-title=\"央视频道\",CCTV1\r\n" + at("/live/4.m3u8") + "\r\n"
              "#EXTINF:-1 tvg-name=\"CCTV5+\" group-title=\"央视频道\",CCTV5+\r\n" + at("/live/5.m3u8") + "\r\n"
              "#EXTINF:-1 tvg-name=\"湖南卫视\" group-title=\"卫视频道\",湖南卫视\r\n" + at("/live/7.m3u8") + "\r\n");
    // A blank line separates groups; CCTV2 has no line at all.
    EXPECT_EQ(read("TXT直播源_我的清单_已检测.txt"),
              "央视频道,#genre#\r\n"
              "CCTV1," + at("/live/1.m3u8") + "\r\n"
              "CCTV1," + at("/live/2.m3u8") + "\r\n"
              "CCTV1," + at("/live/4.m3u8") + "\r\n"
              "CCTV5+," + at("/live/5.m3u8") + "\r\n"
              "\r\n"
              "卫视频道,#genre#\r\n"
              "湖南卫视," + at("/live/7.m3u8") + "\r\n");
    // 4 channels, 3 served (CCTV1, CCTV5+, 湖南卫视).
    EXPECT_EQ(view.statuses.back(), gbk("已完成：清单 4 台中 3 台有源，无源的是 CCTV2。文件已保存在运行目录下。"));
}

TEST_F(LineupRunTest, TheReportSaysWhatBecameOfEachEntryAndWhichChannelsHaveNoSource) {
    ASSERT_EQ(run(), RunOutcome::files_written);
    const std::string report = read("报告_我的清单_已检测.csv");
    // Rows for probed entries stop before their varying time field, so they carry no "\r\n";
    // unprobed rows end with an empty time. Results outside the lineup leave the group and
    // lineup-channel columns empty.
    const std::string rows[] = {
        "分组,清单频道,序号,页,电视台,直播源,验证时间,清晰度,结果,原因,用时(毫秒)\r\n",
        "央视频道,CCTV1,1,1,CCTV1," + at("/live/1.m3u8") + ",2026-12-10,1920x1080,保留,,",
        ",,2,1,CCTV10," + at("/live/10.m3u8") + ",2026-12-10,1920x1080,不在清单,,\r\n",
        "央视频道,CCTV1,4,1,CCTV1," + at("/bad/3.m3u8") + ",2026-12-10,1920x1080,无效,不是播放列表,",
        "央视频道,CCTV1,5,1,CCTV-1," + at("/live/1.m3u8") + ",2026-12-10,1920x1080,重复,,\r\n",
        ",,8,1,CCTV5," + at("/live/6.m3u8") + ",2026-12-10,1920x1080,不在清单,,\r\n",
        "央视频道,CCTV2,,,,,,,无源,,\r\n",
    };
    for (const std::string& row : rows) EXPECT_THAT(report, HasSubstr(row));
    // Results that are not lineup channels are reported but never requested from the stream
    // server.
    EXPECT_EQ(streams.hits().count("/live/10.m3u8") + streams.hits().count("/live/6.m3u8"), 0u)
        << "only the lineup's channels are probed";
}

TEST_F(LineupRunTest, KeepsAtMostTheBestNOfEachLineupChannel) {
    // With one kept per channel, CCTV1 keeps /live/1.m3u8 only, and /live/2.m3u8 is reported as
    // passed over (落选).
    view.best = 1;
    ASSERT_EQ(run(), RunOutcome::files_written);
    const std::string list = read("TXT直播源_我的清单_已检测.txt");
    EXPECT_THAT(list, HasSubstr("CCTV1," + at("/live/1.m3u8") + "\r\nCCTV5+,"));
    EXPECT_THAT(read("报告_我的清单_已检测.csv"), HasSubstr("CCTV-1 高清," + at("/live/2.m3u8") + ",2026-12-10,1920x1080,落选"));
}

TEST_F(LineupRunTest, ABadLineupIsRefusedBeforeAnyRequestAndWritesNothing) {
    std::ofstream(lineup, std::ios::binary) << "央视频道,#genre#\nCCTV1\nCCTV\t2\n";
    EXPECT_EQ(run(), RunOutcome::bad_lineup);
    EXPECT_EQ(site.page_requests(), 0);
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].title, gbk("出错了！"));
    EXPECT_THAT(text_to_utf8(view.messages[0].text), HasSubstr("我的清单.txt 的第 3 行有控制字符"));
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path().filename());
    EXPECT_EQ(files.size(), 1u) << "only the lineup itself";
}

TEST(LineupDoneText, NamesTheFirstFewChannelsWithoutASourceThenHowManyMore) {
    std::vector<std::string> unserved;
    // Seven of nine channels unserved, so 9 − 7 = 2 have a source; the text names the first five
    // and counts the other two.
    for (int i = 1; i <= 7; ++i) unserved.push_back("C" + std::to_string(i));
    EXPECT_EQ(text_to_utf8(lineup_done_text(unserved, 9)),
              "已完成：清单 9 台中 2 台有源，无源的是 C1、C2、C3、C4、C5，另有 2 台。文件已保存在运行目录下。");
    // An empty unserved list takes the other wording, saying that every channel has a source.
    EXPECT_EQ(text_to_utf8(lineup_done_text({}, 9)), "已完成：清单 9 台都有源，整理好的Excel、TXT及M3U文件已保存在运行目录下。");
}

}  // namespace
}  // namespace strevo
