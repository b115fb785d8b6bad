// A site that trickles or sends its requests round in circles never holds a run: the first
// page's failure is named in a box, a later page's counts as an empty page.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "growing_pool.h"
#include "run/run_fixture.h"
#include "run/run_search.h"
#include "support/fake_view.h"
#include "support/files.h"
#include "support/search_site.h"

namespace strevo {
namespace {

using std::chrono::milliseconds;
using test::SiteResult;

// How the site answers one page request.
enum class Answer { results, trickle, redirect_to_itself };

// A site whose answers a test chooses per request (numbered from 1) and page.
class ScriptedSite {
  public:
    using Script = std::function<Answer(int request, int page)>;

    explicit ScriptedSite(Script script) : script_(std::move(script)) {
        for (int i = 1; i <= 45; ++i) results_.push_back({"C" + std::to_string(i), "http://127.0.0.1:9/" + std::to_string(i)});
        auto& s = server_.server();
        s.new_task_queue = [] { return new demo::GrowingPool(4); };
        s.Get("/iptvsearch/", [this](const httplib::Request& request, httplib::Response& response) {
            const int page = std::atoi(request.get_param_value("page").c_str());
            if (page == 2) ++page_2_requests_;
            switch (script_(++requests_, page)) {
                case Answer::results: return serve(page, response);
                case Answer::trickle: return trickle(response);
                case Answer::redirect_to_itself: return response.set_redirect(request.target);
            }
        });
        server_.start();
    }
    std::string base() const { return server_.base(); }
    int requests() const { return requests_; }
    int page_2_requests() const { return page_2_requests_; }

  private:
    void serve(int page, httplib::Response& response) const {
        std::string html = "About 45 results\n";
        for (size_t i = static_cast<size_t>(page - 1) * 30; i < std::min<size_t>(45, static_cast<size_t>(page) * 30); ++i)
            html += test::result_markup(results_[i]);
        response.set_content(html, "text/html");
    }
    // The headers at once, then a byte every tenth of a second: a page of a hundred bytes,
    // whole after ten seconds. Only a request that ends by the short deadline or least rate
    // its test sets fails; one that waited by the program's own (a minute, and 1 KB a second
    // over half a minute) would read the page whole, and its run would go on.
    void trickle(httplib::Response& response) const {
        response.set_content_provider(100, "text/html", [](size_t, size_t, httplib::DataSink& sink) {
            std::this_thread::sleep_for(milliseconds(100));
            return sink.write("x", 1);
        });
    }

    Script script_;
    std::vector<SiteResult> results_;
    std::atomic<int> requests_{0};
    std::atomic<int> page_2_requests_{0};
    test::HttpFixture server_{false};  // last: it stops before what its handlers use goes away
};

class HostileSite : public test::RunFixture {
  protected:
    RunOptions options_for(const ScriptedSite& site, PageTimeouts timeouts) const {
        RunOptions run_options = options(site.base());
        run_options.timings.pages = timeouts;
        return run_options;
    }
    test::FakeView view;
};

// The deadlines are parameters, so that no test waits the real minute or half minute.
TEST_F(HostileSite, ATricklingFirstPageEndsAtItsDeadlineOrItsLeastRateWithTheBox) {
    const PageTimeouts cases[] = {
        {.deadline = milliseconds(400)},
        {.minimum_rate = {.bytes_per_second = 1024, .over = std::chrono::seconds(1)}},
    };
    for (const PageTimeouts& timeouts : cases) {
        ScriptedSite site([](int, int) { return Answer::trickle; });
        test::FakeView v;
        EXPECT_EQ(run_search(v, options_for(site, timeouts)), RunOutcome::site_unreachable);
        ASSERT_EQ(v.messages.size(), 1u);
        EXPECT_EQ(v.messages[0].title, gbk("出错了！"));
        EXPECT_EQ(v.messages[0].text, gbk("搜索网站响应太慢，没能在限定时间内传回页面，请稍后重试。"));
        EXPECT_EQ(v.statuses.back(), gbk("等待任务"));
        EXPECT_EQ(site.requests(), 1);
    }
}

TEST_F(HostileSite, ATricklingLaterPageCountsAsEmptyAndTheRunGoesOn) {
    // Request 2 is page 1 fetched again for its entries.
    ScriptedSite site([](int request, int) { return request == 2 ? Answer::trickle : Answer::results; });
    view.check = false;
    EXPECT_EQ(run_search(view, options_for(site, {.deadline = milliseconds(500)})), RunOutcome::files_written);
    const std::string list = read("TXT直播源_CCTV_未检测.txt");
    EXPECT_THAT(list, testing::StartsWith("C31,"));  // page 2's entries only
    EXPECT_THAT(list, testing::HasSubstr("C45,"));
    EXPECT_THAT(list, testing::Not(testing::HasSubstr("C1,")));
}

// Ten redirects are followed, the eleventh is not: the site sees eleven requests for the page.
TEST_F(HostileSite, ARedirectLoopStopsAfterTenRedirects) {
    ScriptedSite first_page([](int, int) { return Answer::redirect_to_itself; });
    EXPECT_EQ(run_search(view, options_for(first_page, {})), RunOutcome::site_unreachable);
    EXPECT_EQ(first_page.requests(), 11);
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].title, gbk("出错了！"));
    EXPECT_EQ(view.messages[0].text, gbk("搜索网站把请求转来转去（重定向超过 10 次），无法取得页面，请稍后重试。"));

    ScriptedSite later_page([](int, int page) { return page == 2 ? Answer::redirect_to_itself : Answer::results; });
    test::FakeView v;
    v.check = false;
    EXPECT_EQ(run_search(v, options_for(later_page, {})), RunOutcome::files_written);
    EXPECT_EQ(later_page.page_2_requests(), 11);
    EXPECT_TRUE(v.messages.empty());
    EXPECT_THAT(read("TXT直播源_CCTV_未检测.txt"), testing::HasSubstr("C30,"));
    EXPECT_THAT(read("TXT直播源_CCTV_未检测.txt"), testing::Not(testing::HasSubstr("C31,")));
}

// Only a first page read whole may say "no results": every other failure of it is named in
// the error box, and the run ends as one that could not reach the site (exit code 5).
TEST_F(HostileSite, AFailedFirstPageIsNamedNeverNoResults) {
    const std::string sentence = "About 45 results\n" + test::result_markup({"C1", "http://127.0.0.1:9/1"});
    std::string many_headers;
    for (int i = 0; i < 10'000; ++i) many_headers += "X-Filler-" + std::to_string(i) + ": " + std::string(90, 'h') + "\r\n";
    const struct {
        const char* what;
        test::RawServer::Responder answer;
        const char* box;
        bool silent = false;
    } cases[] = {
        {"an error status", [&](const std::string&) { return test::http_response(500, sentence); },
         "搜索网站没有给出结果页，它的回答是 HTTP 500，请稍后重试。"},
        {"a page cut short",
         [&](const std::string&) { return std::optional<std::string>("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + sentence); },
         "搜索网站的回答中途断了，结果页不完整，请稍后重试。"},
        {"a page past the cap", [&](const std::string&) {
             return std::optional<std::string>("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(40 << 20) + "\r\n\r\n" + sentence);
         },
         "搜索网站传回的页面超过 32 MiB，软件不读这么大的页面。"},
        {"a megabyte of headers", [&](const std::string&) { return test::http_response(200, sentence, many_headers); },
         "搜索网站传回的响应头大得异常，软件没有读取这个页面。"},
        {"a broken encoding", [&](const std::string&) { return test::http_response(200, sentence + "\xFF\xFE"); },
         "搜索网站传回的页面不是有效的 UTF-8 文本，软件无法读取。"},
        {"a connection accepted and never answered", [](const std::string&) { return std::nullopt; },
         "搜索网站响应太慢，没能在限定时间内传回页面，请稍后重试。", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::RawServer site(c.answer);
        test::FakeView v;
        RunOptions run_options = options("http://127.0.0.1:" + std::to_string(site.port()));
        // A site that never answers is waited for a moment, not the minute of the program; the
        // others answer at once, and a run that went on waiting on one fails here in seconds.
        run_options.timings.pages.deadline = c.silent ? std::chrono::milliseconds(300) : std::chrono::seconds(20);
        EXPECT_EQ(run_search(v, run_options), RunOutcome::site_unreachable);
        ASSERT_EQ(v.messages.size(), 1u);
        EXPECT_EQ(v.messages[0].title, gbk("出错了！"));
        EXPECT_EQ(v.messages[0].text, gbk(c.box));
        EXPECT_EQ(v.statuses.back(), gbk("等待任务"));
        site.release_held();
    }
}

// A zero byte in the second result's name is a control character in that name: the results
// after it are all there, and the page's own count agrees with them.
TEST_F(HostileSite, AZeroByteInANameHidesNoResultAfterIt) {
    const std::string page = "About 3 results\n" + test::result_markup({"A", "http://127.0.0.1:9/1"}) +
                             test::result_markup({std::string("B\0x", 3), "http://127.0.0.1:9/2"}) +
                             test::result_markup({"C", "http://127.0.0.1:9/3"});
    test::RawServer site([&](const std::string&) { return test::http_response(200, page); });
    view.check = false;
    EXPECT_EQ(run_search(view, options("http://127.0.0.1:" + std::to_string(site.port()))), RunOutcome::files_written);
    const std::string report = read("报告_CCTV_未检测.csv");
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1 + 3) << report;
    const std::string list = read("TXT直播源_CCTV_未检测.txt");
    EXPECT_THAT(list, testing::HasSubstr("A,http://127.0.0.1:9/1"));
    EXPECT_THAT(list, testing::HasSubstr("C,http://127.0.0.1:9/3"));
    EXPECT_TRUE(view.messages.empty());
}

}  // namespace
}  // namespace strevo
