// A small history built by real runs against a site whose sources change between runs:
// what the report says changed, how steadily each source played, and which of a channel's
// sources a player gets.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "history/run_history.h"
#include "history_fixture.h"
#include "output/user_texts.h"

namespace strevo {
namespace {

using test::report_lines;

class RunHistory : public test::HistoryRuns {
  protected:
    std::string row(const std::string& head, int n, const std::string& tail) const {
        return head + "," + streams.at(n) + ",2026-12-10,1920x1080," + tail;
    }
};

const std::string header = "序号,页,电视台,直播源,验证时间,清晰度,结果,原因,用时(毫秒)";
const std::string header_with_history = header + ",变化,近10次";

TEST_F(RunHistory, TellsEachChangeAgainstTheRunBefore) {
    streams.fail({4});
    ASSERT_EQ(run({{"CCTV1", 1}, {"CCTV2", 2}, {"CCTV3", 3}, {"CCTV4", 4}}), RunOutcome::files_written);

    streams.fail({2});
    ASSERT_EQ(run({{"CCTV1", 1}, {"CCTV2", 2}, {"CCTV4", 4}, {"CCTV5", 5}}), RunOutcome::files_written);
    EXPECT_EQ(report_lines(report()), (std::vector<std::string>{
                                          header_with_history,
                                          row("1,1,CCTV1", 1, "保留,,T,,2/2"),
                                          row("2,1,CCTV2", 2, "无效,HTTP 404,T,失效,1/2"),
                                          row("3,1,CCTV4", 4, "保留,,T,新,1/2"),
                                          row("4,1,CCTV5", 5, "保留,,T,新,1/1"),
                                          row(",,CCTV3", 3, "消失,,,,1/1"),
                                      }));
    EXPECT_EQ(view.statuses.back(), user_text(UserText::done) + gbk(" 新 2 · 失效 1 · 消失 1"));

    streams.fail({});
    ASSERT_EQ(run({{"CCTV1", 1}, {"CCTV2", 2}}), RunOutcome::files_written);
    EXPECT_EQ(report_lines(report()), (std::vector<std::string>{
                                          header_with_history,
                                          row("1,1,CCTV1", 1, "保留,,T,,3/3"),
                                          row("2,1,CCTV2", 2, "保留,,T,恢复,2/3"),
                                          row(",,CCTV4", 4, "消失,,,,1/2"),
                                          row(",,CCTV5", 5, "消失,,,,1/1"),
                                      }));
    EXPECT_EQ(view.statuses.back(), user_text(UserText::done) + gbk(" 新 0 · 失效 0 · 消失 2"));
}

// A first run, and a run that leaves the history alone, write the report they always
// wrote; the history file is not touched by the latter.
TEST_F(RunHistory, LeavesTheReportAsItWasWithoutAnEarlierRun) {
    const std::vector<std::pair<std::string, int>> listing = {{"CCTV1", 1}, {"CCTV2", 2}};
    streams.fail({2});
    ASSERT_EQ(run(listing, false), RunOutcome::files_written);
    EXPECT_FALSE(std::filesystem::exists(history_file()));
    const std::vector<std::string> without = report_lines(report());
    ASSERT_EQ(without.front(), header);

    ASSERT_EQ(run(listing), RunOutcome::files_written);
    EXPECT_EQ(report_lines(report()), without);
    EXPECT_EQ(view.statuses.back(), user_text(UserText::done));
    ASSERT_TRUE(std::filesystem::exists(history_file()));

    const std::string recorded = test::read_file(history_file());
    ASSERT_EQ(run(listing, false), RunOutcome::files_written);
    EXPECT_EQ(report_lines(report()), without);
    EXPECT_EQ(test::read_file(history_file()), recorded);
}

TEST_F(RunHistory, CountsTheLastTenRunsThatListedASource) {
    for (int n = 1; n <= 10; ++n) {
        streams.fail(n % 2 == 0 ? std::set<int>{2} : std::set<int>{});
        ASSERT_EQ(run({{"CCTV1", 1}, {"CCTV2", 2}}), RunOutcome::files_written);
    }
    streams.fail({});
    ASSERT_EQ(run({{"CCTV1", 1}, {"CCTV2", 2}, {"CCTV3", 3}}), RunOutcome::files_written);
    // The eleventh run: the first is no longer among the last ten.
    EXPECT_EQ(report_lines(report()), (std::vector<std::string>{
                                          header_with_history,
                                          row("1,1,CCTV1", 1, "保留,,T,,10/10"),
                                          row("2,1,CCTV2", 2, "保留,,T,恢复,5/10"),
                                          row("3,1,CCTV3", 3, "保留,,T,新,1/1"),
                                      }));
}

// Without a history the first found is kept; with one, the source that played in every
// earlier run comes first.
TEST_F(RunHistory, KeepsTheSteadySourceOfAChannelFirst) {
    view.best = 1;
    for (int n = 1; n <= 3; ++n) ASSERT_EQ(run({{"CCTV1", 1}}), RunOutcome::files_written);
    ASSERT_EQ(run({{"CCTV1", 2}, {"CCTV1", 1}}), RunOutcome::files_written);
    EXPECT_EQ(read("TXT直播源_CCTV_已检测.txt"), "CCTV1," + streams.at(1) + "\r\n");
    EXPECT_EQ(report_lines(report())[1], row("1,1,CCTV1", 2, "落选,本台已保留 1 个更好的源,T,,0/1"));

    ASSERT_EQ(run({{"CCTV1", 2}, {"CCTV1", 1}}, false), RunOutcome::files_written);
    EXPECT_EQ(read("TXT直播源_CCTV_已检测.txt"), "CCTV1," + streams.at(2) + "\r\n");
}

// A run that kept nothing is the one the user most wants compared: its report and its
// record are written all the same.
TEST_F(RunHistory, ComparesARunThatKeptNothing) {
    ASSERT_EQ(run({{"CCTV1", 1}}), RunOutcome::files_written);
    streams.fail({1});
    ASSERT_EQ(run({{"CCTV1", 1}}), RunOutcome::nothing_kept);
    EXPECT_EQ(report_lines(report()).back(), row("1,1,CCTV1", 1, "无效,HTTP 404,T,失效,1/2"));
    EXPECT_EQ(view.statuses.back(), user_text(UserText::idle) + gbk(" 新 0 · 失效 1 · 消失 0"));
    streams.fail({});
    ASSERT_EQ(run({{"CCTV1", 1}}), RunOutcome::files_written);
    EXPECT_EQ(report_lines(report()).back(), row("1,1,CCTV1", 1, "保留,,T,恢复,2/3"));
}

// A search is its keyword, its address family and whether it probed: another family is
// another search, with no earlier run.
TEST_F(RunHistory, ComparesOnlyRunsOfTheSameSearch) {
    ASSERT_EQ(run({{"CCTV1", 1}}), RunOutcome::files_written);
    view.family = FamilyRule::ipv4_only;
    ASSERT_EQ(run({{"CCTV1", 1}}), RunOutcome::files_written);
    EXPECT_EQ(report_lines(report()).front(), header);
    view.family = FamilyRule::all;
    ASSERT_EQ(run({{"CCTV1", 1}}), RunOutcome::files_written);
    EXPECT_EQ(report_lines(report()).back(), row("1,1,CCTV1", 1, "保留,,T,,2/2"));
}

}  // namespace
}  // namespace strevo
