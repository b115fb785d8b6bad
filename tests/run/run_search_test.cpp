// A whole search run against a site on loopback: its status texts, its boxes, its files.
#include "run/run_search.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "run/run_fixture.h"
#include "support/fake_view.h"
#include "support/files.h"
#include "support/search_site.h"
#include "support/timer_pump.h"

namespace strevo {
namespace {

using test::SiteResult;

// The view's texts are in the program's code page, as the statuses compared with gbk(...) show;
// this turns one into UTF-8 so it can be compared with this file's literals.
std::string utf8(const std::string& text) { return text_to_utf8(text); }

// 45 results on two pages, each address once, but for entry 45, which repeats entry 1.
std::vector<SiteResult> channels(const test::StreamServer& streams) {
    // Indices 4, 8, …, 44 go to /bad/, which is 11 of the 44, so 33 are live: the kept count the
    // probing test expects.
    std::vector<SiteResult> results;
    for (int i = 1; i <= 44; ++i) {
        const std::string kind = i % 4 == 0 ? "/bad/" : "/live/";
        results.push_back({"cctv-" + std::to_string(i), streams.at(kind + std::to_string(i) + ".m3u8")});
    }
    // A copy of entry 1 makes 45 results but only 44 distinct addresses; the run must notice the
    // repeat.
    results.push_back(results.front());
    return results;
}

// Collects the distinct lines of a written file; a repeated line counts once in the size.
std::set<std::string> lines_of(const std::string& text) {
    std::set<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Each line split at '\n' must keep its '\r', so the files are checked to end lines with
        // CRLF before the '\r' is dropped.
        EXPECT_TRUE(line.ends_with('\r'));
        line.pop_back();
        lines.insert(line);
    }
    return lines;
}

// `streams` is declared before `site` because members are built in declaration order, and the
// site's results come from channels(streams).
class SearchRun : public test::RunFixture {
  protected:
    RunOutcome run(test::FakeView& v) { return run_search(v, options(site.base())); }

    test::StreamServer streams;
    test::SearchSite site{channels(streams)};
    test::FakeView view;
};

// With probing off, no stream is fetched, and every new address is kept as found.
TEST_F(SearchRun, WithoutProbingKeepsEveryNewAddressAndProbesNothing) {
    view.check = false;
    EXPECT_EQ(run(view), RunOutcome::files_written);
    ASSERT_GE(view.statuses.size(), 5u);
    EXPECT_EQ(view.statuses[0], gbk("软件正在拼命提取总页数，请耐心等待···"));
    EXPECT_EQ(view.statuses[1], gbk("实际有 2 页数据，软件将按照实际页数提取···"));
    EXPECT_EQ(view.statuses[2], gbk("正在提取第 1 页，共 2 页，很慢，请耐心等待···"));
    EXPECT_EQ(view.statuses[3], gbk("正在提取第 2 页，共 2 页，很慢，请耐心等待···"));
    EXPECT_EQ(view.statuses[4], gbk("正在提取第 1 个直播源，共 45 个···"));
    // Four page statuses, one per distinct address (44), then the closing line: 49 in all.
    EXPECT_EQ(view.statuses.size(), 4u + 44u + 1u);  // the repeat of entry 1 says nothing
    EXPECT_EQ(view.statuses.back(), gbk("已完成，整理好的Excel、TXT及M3U文件已保存在运行目录下。"));
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(site.page_requests(), 3);  // page 1 for the total, then pages 1 and 2
    EXPECT_EQ(lines_of(read("TXT直播源_CCTV_未检测.txt")).size(), 44u);
    EXPECT_TRUE(std::filesystem::exists(output("Excel直播源_CCTV_未检测.xlsx")));
    EXPECT_TRUE(read("M3U直播源_CCTV_未检测.m3u").starts_with("#EXTM3U\r\n#EXTINF:-1 ,CCTV"));
    EXPECT_TRUE(std::filesystem::exists(output("报告_CCTV_未检测.csv")));
    // Nothing touched the stream server: without probing, no address is fetched.
    EXPECT_TRUE(streams.hits().empty());
}

TEST_F(SearchRun, ProbingKeepsExactlyTheLiveStreams) {
    EXPECT_EQ(run(view), RunOutcome::files_written);
    // The progress only grows, and is whole only at the end of the run.
    ASSERT_GE(view.progress.size(), 2u);
    for (size_t i = 1; i < view.progress.size(); ++i) {
        EXPECT_GE(view.progress[i].settled, view.progress[i - 1].settled);
        EXPECT_LE(view.progress[i].settled, view.progress[i].total);
        EXPECT_EQ(view.progress[i].over, i + 1 == view.progress.size());
    }
    // All 45 entries settle, the repeat included, but only the 33 /live/ streams are kept (44
    // minus the 11 /bad/ ones).
    EXPECT_EQ(view.progress.back(), (RunProgress{.settled = 45, .total = 45, .walked = 45, .kept = 33, .over = true}));
    const std::set<std::string> lines = lines_of(read("TXT直播源_CCTV_已检测.txt"));
    EXPECT_EQ(lines.size(), 33u);
    for (const auto& line : lines) EXPECT_NE(line.find("/live/"), std::string::npos) << line;
    EXPECT_EQ(streams.hits().at("/live/1.m3u8"), 1);  // its repeat is never probed
}

// Each way a run ends before its files: the box, its icon, the status line, the outcome.
TEST_F(SearchRun, EndsWithTheRightBoxWhenThereIsNothingToWrite) {
    // One failing run: its inputs, and the outcome, box title and text prefix it must end with.
    struct Case {
        const char* what;
        std::string keyword;
        std::string base;
        std::string pages;
        RunOutcome outcome;
        const char* title;
        const char* text;
    };
    const std::string closed = "https://127.0.0.1:" + std::to_string(test::refused_port());
    const Case cases[] = {
        {"empty keyword", "", site.base(), "30", RunOutcome::empty_keyword, "出错了！",
         "请注意，关键词不能为空！\r\n请输入关键词后重试。"},
        {"no site set", "CCTV", "", "30", RunOutcome::no_site, "出错了！", "还没有设置搜索网站。"},
        {"site unreachable", "CCTV", closed, "30", RunOutcome::site_unreachable, "出错了！",
         "无法连接搜索网站，请检查网络后重试。"},
        {"pages text without digits", "CCTV", site.base(), "abc", RunOutcome::nothing_kept, "信息提示",
         "抱歉，未筛选出您想要的有效的直播源，\r\n请确保您的关键词是合法的，\r\n然后增大搜索页数再试试吧。"},
    };
    // Each case gets a fresh view, so its messages and statuses are its own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::FakeView v;
        v.keyword_text = c.keyword;
        v.pages = c.pages;
        EXPECT_EQ(run_search(v, options(c.base)), c.outcome);
        ASSERT_EQ(v.messages.size(), 1u);
        EXPECT_EQ(utf8(v.messages[0].title), c.title);
        EXPECT_THAT(utf8(v.messages[0].text), testing::StartsWith(c.text));
        // The icon follows the title: the error title gets MessageIcon::error, the other gets
        // MessageIcon::information.
        EXPECT_EQ(v.messages[0].icon, c.title == std::string("出错了！") ? MessageIcon::error : MessageIcon::information);
        // Only the cases past the keyword check are required to end on the waiting status line.
        if (c.outcome != RunOutcome::empty_keyword) {
            EXPECT_EQ(v.statuses.back(), gbk("等待任务"));
        }
    }
    // Across all four cases, only the digitless pages case reaches the test site: the empty
    // keyword stops first, and the other two have no site or a closed one.
    EXPECT_EQ(site.page_requests(), 1);  // the pages text without digits: the first page only
    EXPECT_FALSE(std::filesystem::exists(output("TXT直播源_CCTV_已检测.txt")));
}

TEST_F(SearchRun, AKeywordWithoutResultsEndsWithItsMessage) {
    test::SearchSite empty_site({});
    EXPECT_EQ(run_search(view, options(empty_site.base())), RunOutcome::no_results);
    EXPECT_EQ(view.statuses.back(), gbk("等待任务"));
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].title, gbk("信息提示"));
    EXPECT_EQ(view.messages[0].text, gbk("您输入的关键词没有任何搜索结果，\r\n请换一个后重试。"));
}

// The 100 ms page-count pause pumps the loop, so the zero-delay timer set on the "实际有" status
// fires inside it; the settings it changes must apply to every read after it.
TEST_F(SearchRun, ASettingChangedDuringAWaitCountsFromItsNextRead) {
    test::TimerPump pump;
    view.check = false;
    view.pages = "1";
    view.on_status = [&](const std::string& status) {
        if (status.starts_with(gbk("实际有"))) {
            pump.after(std::chrono::milliseconds(0), [this] {
                // With IPv6 only and no such site address, nothing is kept, hence nothing_kept.
                view.family = FamilyRule::ipv6_only;  // no address of the site is one
                view.keyword_text = "cctv";
            });
        }
    };
    RunOptions with_pause = options(site.base());
    with_pause.timings.page_count_pause = std::chrono::milliseconds(100);
    EXPECT_EQ(run_search(view, with_pause), RunOutcome::nothing_kept);
    // Pages "1" is below the 2 found, so the status names the user's limit.
    EXPECT_EQ(view.statuses[1], gbk("实际有 2 页数据，软件将按照您设定的 1 页提取···"));
    EXPECT_TRUE(std::filesystem::exists(output("报告_cctv_未检测.csv")));  // the keyword as read last
}

// A timer that starts a second run during the outer run's pause: the inner run must finish before
// the outer one goes on.
TEST_F(SearchRun, AClickDuringAWaitRunsAWholeSearchFirst) {
    test::TimerPump pump;
    std::vector<std::string> log;
    test::FakeView inner;
    inner.keyword_text = "";
    // Both runs log into one list, so their interleaving can be checked.
    inner.on_status = [&](const std::string& s) { log.push_back("inner " + utf8(s)); };
    view.check = false;
    view.pages = "1";
    view.on_status = [&](const std::string& s) {
        log.push_back("outer " + utf8(s));
        if (s.starts_with(gbk("实际有"))) pump.after(std::chrono::milliseconds(0), [&] {
            inner.keyword_text = "no-such-channel";
            // The empty site lives only inside this action; the inner run ends within it, before
            // the site is destroyed.
            test::SearchSite empty({});
            run_search(inner, options(empty.base()));
        });
    };
    RunOptions with_pause = options(site.base());
    with_pause.timings.page_count_pause = std::chrono::milliseconds(100);
    run_search(view, with_pause);
    ASSERT_GE(log.size(), 5u);
    // log[0] is the outer run's first status; the inner run's whole life, from start to waiting,
    // fits between log[1] and log[4].
    EXPECT_EQ(log[1], "outer 实际有 2 页数据，软件将按照您设定的 1 页提取···");
    EXPECT_EQ(log[2], "inner 软件正在拼命提取总页数，请耐心等待···");
    EXPECT_EQ(log[3], "inner 等待任务");
    EXPECT_EQ(log[4], "outer 正在提取第 1 页，共 1 页，很慢，请耐心等待···");
}

TEST_F(SearchRun, ALibraryThatCannotBeUsedIsNamedAndEndsTheRun) {
    view.check = false;
    RunOptions broken = options(site.base());
    // A library that loads but lacks what the binding calls; a missing file would send the
    // search on to the system's, which in a build tree finds the real one.
    broken.library.path = run_directory() / XL_BUILT_RELATIVE_FOLDER / PARTIAL_XL_NAME;
    EXPECT_EQ(run_search(view, broken), RunOutcome::library_unusable);
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].title, gbk("出错了！"));
    // The box must name the missing function, here xlCreateXMLBookCW.
    EXPECT_THAT(utf8(view.messages[0].text), testing::HasSubstr("xlCreateXMLBookCW"));
}

}  // namespace
}  // namespace strevo
