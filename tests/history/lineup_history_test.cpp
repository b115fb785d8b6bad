// Lineup runs in the history: real runs of one lineup against a site whose sources change
// between runs, compared run to run as a keyword search is, each lineup channel choosing
// its steadiest sources first.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "history_fixture.h"
#include "output/user_texts.h"
#include "platform/file_path.h"
#include "run/lineup_run.h"

namespace strevo {
namespace {

using test::report_lines;

// Each search term's results: (name as the site lists it, stream number).
using Listing = std::map<std::string, std::vector<std::pair<std::string, int>>>;

class LineupHistory : public test::HistoryRuns {
  protected:
    void SetUp() override {
        HistoryRuns::SetUp();
        lineup = folder / std::filesystem::path(u8"清单.txt");
        std::ofstream(lineup, std::ios::binary) << "央视频道,#genre#\nCCTV1|CCTV-1\nCCTV2\nCCTV3\n";
    }
    RunOutcome run_lineup(const Listing& listing, bool history = true) {
        std::map<std::string, std::vector<test::SiteResult>> answers;
        for (const auto& [term, results] : listing) {
            for (const auto& [name, n] : results) answers[term].push_back({name, streams.at(n)});
        }
        test::SearchSite site{test::SearchSite::ByKeyword{std::move(answers)}};
        view.statuses.clear();
        RunOptions with = options(site.base());
        with.history = {.on = history, .program_version = "test", .busy_timeout = busy_timeout};
        return strevo::run_lineup(view, with, lineup);
    }
    // The lineup report's lines, 用时 (after 分组 and 清单频道) left out.
    std::vector<std::string> lineup_report() const { return report_lines(read("报告_清单_已检测.csv"), 10); }
    std::string files() const { return read("M3U直播源_清单_已检测.m3u") + read("TXT直播源_清单_已检测.txt"); }
    std::string row(const std::string& head, int n, const std::string& tail) const {
        return head + "," + streams.at(n) + ",2026-12-10,1920x1080," + tail;
    }
    // Every lineup channel but CCTV3 served: CCTV1 under its name, a quality word and its
    // alias, and CCTV10 found by the search for CCTV1.
    std::string done_text() const { return lineup_done_text({"CCTV3"}, 3); }

    std::filesystem::path lineup;
};

TEST_F(LineupHistory, TellsWhatChangedSinceTheLastRunOfTheLineup) {
    const Listing first = {{"CCTV1", {{"CCTV1", 1}, {"CCTV1 高清", 2}, {"CCTV10", 9}}},
                           {"CCTV-1", {{"CCTV-1", 3}}},
                           {"CCTV2", {{"CCTV2", 4}}}};
    ASSERT_EQ(run_lineup(first, false), RunOutcome::files_written);
    const std::vector<std::string> without = report_lines(read("报告_清单_已检测.csv"), 10);
    const std::string files_without = files();

    // The first recorded run writes what a run without history writes.
    ASSERT_EQ(run_lineup(first), RunOutcome::files_written);
    EXPECT_EQ(lineup_report(), without);
    EXPECT_EQ(files(), files_without);
    EXPECT_EQ(view.statuses.back(), done_text());
    ASSERT_TRUE(std::filesystem::exists(history_file()));

    streams.fail({2});
    const Listing second = {{"CCTV1", {{"CCTV1", 1}, {"CCTV1 高清", 2}, {"CCTV10", 9}}},
                            {"CCTV-1", {{"CCTV-1", 5}}},
                            {"CCTV2", {{"CCTV2", 4}}}};
    ASSERT_EQ(run_lineup(second), RunOutcome::files_written);
    const std::string cctv1 = "央视频道,CCTV1,";
    EXPECT_EQ(lineup_report(),
              (std::vector<std::string>{
                  "分组,清单频道,序号,页,电视台,直播源,验证时间,清晰度,结果,原因,用时(毫秒),变化,近10次",
                  row(cctv1 + "1,1,CCTV1", 1, "保留,,T,,2/2"),
                  row(cctv1 + "2,1,CCTV1 高清", 2, "无效,HTTP 404,T,失效,1/2"),
                  row(",,3,1,CCTV10", 9, "不在清单,,,,0/2"),
                  row(cctv1 + "4,1,CCTV-1", 5, "保留,,T,新,1/1"),
                  row("央视频道,CCTV2,5,1,CCTV2", 4, "保留,,T,,2/2"),
                  "央视频道,CCTV3,,,,,,,无源,,,,",
                  row(cctv1 + ",,CCTV-1", 3, "消失,,,,1/1"),
              }));
    EXPECT_EQ(view.statuses.back(), done_text() + gbk(" 新 1 · 失效 1 · 消失 1"));

    // A run that kept nothing is compared and recorded all the same: the next one finds it.
    streams.fail({1, 2, 4, 5});
    ASSERT_EQ(run_lineup(second), RunOutcome::nothing_kept);
    EXPECT_EQ(lineup_report()[5], row("央视频道,CCTV2,5,1,CCTV2", 4, "无效,HTTP 404,T,失效,2/3"));
    EXPECT_EQ(view.statuses.back(), user_text(UserText::idle) + gbk(" 新 0 · 失效 3 · 消失 0"));
    streams.fail({});
    ASSERT_EQ(run_lineup(second), RunOutcome::files_written);
    EXPECT_EQ(lineup_report()[5], row("央视频道,CCTV2,5,1,CCTV2", 4, "保留,,T,恢复,3/4"));

    // Without history the run leaves the database as it was and writes the report of old.
    const std::string recorded = test::read_file(history_file());
    ASSERT_EQ(run_lineup(second, false), RunOutcome::files_written);
    EXPECT_EQ(test::read_file(history_file()), recorded);
    EXPECT_EQ(lineup_report().front(), without.front());

    // A history that cannot be used costs the run nothing but the comparison.
    std::filesystem::remove(history_file());
    std::filesystem::create_directory(history_file());
    ASSERT_EQ(run_lineup(second), RunOutcome::files_written);
    EXPECT_EQ(lineup_report().front(), without.front());
    EXPECT_EQ(view.statuses.back(),
              done_text() + user_text(UserText::history_not_recorded,
                                      {{"file", text_from_path(history_file())},
                                       {"cause", user_text(UserText::folder_in_the_way)}}));
}

// A lineup channel's sources come from all its terms: the one that played in every earlier
// run is chosen before one found first, whichever term found it.
TEST_F(LineupHistory, KeepsEachLineupChannelsSteadySourceFirst) {
    view.best = 1;
    for (int n = 1; n <= 3; ++n) ASSERT_EQ(run_lineup({{"CCTV-1", {{"CCTV-1", 1}}}}), RunOutcome::files_written);
    const Listing both = {{"CCTV1", {{"CCTV1", 2}}}, {"CCTV-1", {{"CCTV-1", 1}}}};
    ASSERT_EQ(run_lineup(both), RunOutcome::files_written);
    EXPECT_EQ(read("TXT直播源_清单_已检测.txt"), "央视频道,#genre#\r\nCCTV1," + streams.at(1) + "\r\n");
    EXPECT_EQ(lineup_report()[1], row("央视频道,CCTV1,1,1,CCTV1", 2, "落选,本台已保留 1 个更好的源,T,,0/1"));

    ASSERT_EQ(run_lineup(both, false), RunOutcome::files_written);
    EXPECT_EQ(read("TXT直播源_清单_已检测.txt"), "央视频道,#genre#\r\nCCTV1," + streams.at(2) + "\r\n");
}

}  // namespace
}  // namespace strevo
