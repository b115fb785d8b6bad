// The report a run writes beside its files: every entry found, what became of it and why.
#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "run/run_fixture.h"
#include "run/run_search.h"
#include "support/fake_view.h"
#include "support/files.h"
#include "support/search_site.h"
#include "support/workbook_cells.h"

namespace strevo {
namespace {

// The report with each probe's time (the last field, which varies) replaced by "T".
std::string without_times(const std::string& report) {
    return std::regex_replace(report, std::regex(",[0-9]+\r\n"), ",T\r\n");
}

class Report : public test::RunFixture {
  protected:
    test::StreamServer streams;
    test::RawServer plain{[](const std::string&) { return test::http_response(200, "not TLS"); }};
    test::FakeView view;
};

// One small search whose entries end every way an entry can: each outcome, and each reason
// a probe gives that this machine can show offline.
TEST_F(Report, SaysForEveryEntryWhatBecameOfItAndWhy) {
    const std::string refused = "http://127.0.0.1:" + std::to_string(test::refused_port()) + "/1";
    const std::string not_tls = "https://127.0.0.1:" + std::to_string(plain.port()) + "/2";
    test::SearchSite site({
        {"cctv-1", streams.at("/live/1.m3u8")},
        {"CCTV1", streams.at("/live/1.m3u8"), "2026-12-09"},
        {"CCTV2", "http://[::1]:9/2.m3u8"},
        {"CCTV3", refused},
        {"CCTV4", streams.at("/bad/4.m3u8")},
        {"CCTV5", streams.at("/gone/5.flv")},
        {"CCTV6", "rtsp://127.0.0.1:9/6"},
        {"CCTV7", "#EXTINF:-1"},
        {"CCTV8", not_tls},
        {"=HYPERLINK(\"x\")", streams.at("/ts/9"), "", ""},
    });
    view.family = FamilyRule::ipv4_only;
    EXPECT_EQ(run_search(view, options(site.base())), RunOutcome::files_written);

    const std::string s = streams.at("");
    const std::string expected =
        "\xEF\xBB\xBF"
        "序号,页,电视台,直播源,验证时间,清晰度,结果,原因,用时(毫秒)\r\n"
        "1,1,cctv-1," + s + "/live/1.m3u8,2026-12-10,1920x1080,保留,,T\r\n"
        "2,1,CCTV1," + s + "/live/1.m3u8,2026-12-09,1920x1080,重复,,\r\n"
        "3,1,CCTV2,http://[::1]:9/2.m3u8,2026-12-10,1920x1080,类型不符,,\r\n"
        "4,1,CCTV3," + refused + ",2026-12-10,1920x1080,无效,连接被拒绝,T\r\n"
        "5,1,CCTV4," + s + "/bad/4.m3u8,2026-12-10,1920x1080,无效,不是播放列表,T\r\n"
        "6,1,CCTV5," + s + "/gone/5.flv,2026-12-10,1920x1080,无效,HTTP 404,T\r\n"
        "7,1,CCTV6,rtsp://127.0.0.1:9/6,2026-12-10,1920x1080,无效,不支持的协议,T\r\n"
        "8,1,CCTV7,#EXTINF:-1,2026-12-10,1920x1080,跳过,不是直播源地址,\r\n"
        "9,1,CCTV8," + not_tls + ",2026-12-10,1920x1080,无效,TLS 握手失败（未校验证书）,T\r\n"
        // A channel that a spreadsheet would run as a formula is shown as text; empty fields
        // keep their places.
        "10,1,\"'=HYPERLINK(\"\"x\"\")\"," + s + "/ts/9,,,保留,,T\r\n";
    EXPECT_EQ(without_times(test::read_file(output("报告_CCTV_已检测.csv"))), expected);
    EXPECT_EQ(read("TXT直播源_CCTV_已检测.txt"),
              "CCTV1," + s + "/live/1.m3u8\r\n=HYPERLINK(\"X\")," + s + "/ts/9\r\n");
}

// Control characters the page puts in a name (C0, DEL, and the C1 controls a UTF-8 page can
// hold) reach no file; an address holding one, or ending in a space of any kind, is skipped
// as it is: mending it ("?" for a no-break space once made another address) would probe an
// address the site never gave.
TEST_F(Report, ControlCharactersLeaveNamesAndMakeAnAddressNoStream) {
    const std::string s = streams.at("");
    test::SearchSite site({
        {"CC\x1B" "TV\x0B" "1\x0C", streams.at("/live/1.m3u8")},
        {"\x01" "CC\x7F" "TV\xC2\x85" "2", streams.at("/live/2.m3u8")},
        {"CCTV3", streams.at("/live/3.m3u8") + "\xC2\xA0"},      // a no-break space
        {"CCTV4", streams.at("/live/4.m3u8") + "\xE3\x80\x80"},  // an ideographic space
        {"CCTV5", streams.at("/live/5.m3u8") + "\xE2\x80\x83"},  // an em space
        {"CCTV6", streams.at("/live/6.m3u8") + " "},
        {"CCTV7", streams.at("/live/7.m3u8") + "\xC2\x85"},  // a C1 control at the end
        {"CCTV8", streams.at("/live/8\x7F.m3u8")},
        {"CCTV9", streams.at("/live/9\x1B.m3u8")},
    });
    EXPECT_EQ(run_search(view, options(site.base())), RunOutcome::files_written);

    std::map<std::string, int> probed = streams.hits();
    EXPECT_EQ(probed, (std::map<std::string, int>{{"/live/1.m3u8", 1}, {"/live/2.m3u8", 1}}));
    EXPECT_EQ(read("TXT直播源_CCTV_已检测.txt"), "CCTV1," + s + "/live/1.m3u8\r\nCCTV2," + s + "/live/2.m3u8\r\n");
    EXPECT_EQ(read("M3U直播源_CCTV_已检测.m3u"), "#EXTM3U\r\n#EXTINF:-1 ,CCTV1\r\n" + s +
                                                  "/live/1.m3u8\r\n#EXTINF:-1 ,CCTV2\r\n" + s + "/live/2.m3u8\r\n");
    EXPECT_EQ(test::workbook_cells(output("Excel直播源_CCTV_已检测.xlsx")),
              (test::SheetRows{{"电视台", "直播源", "验证时间", "清晰度"},
                               {"CCTV1", s + "/live/1.m3u8", "2026-12-10", "1920x1080"},
                               {"CCTV2", s + "/live/2.m3u8", "2026-12-10", "1920x1080"}}));
    // The report shows the names without their controls, and each skipped address as the
    // page's text holds it: the spaces code page 936 lacks as blanks, a C1 control as SUB.
    const std::string skipped = ",2026-12-10,1920x1080,跳过,不是直播源地址,\r\n";
    EXPECT_EQ(without_times(read("报告_CCTV_已检测.csv")),
              "\xEF\xBB\xBF"
              "序号,页,电视台,直播源,验证时间,清晰度,结果,原因,用时(毫秒)\r\n"
              "1,1,CCTV1," + s + "/live/1.m3u8,2026-12-10,1920x1080,保留,,T\r\n"
              "2,1,CCTV2," + s + "/live/2.m3u8,2026-12-10,1920x1080,保留,,T\r\n"
              "3,1,CCTV3," + s + "/live/3.m3u8 " + skipped +
              "4,1,CCTV4," + s + "/live/4.m3u8\xE3\x80\x80" + skipped +
              "5,1,CCTV5," + s + "/live/5.m3u8 " + skipped +
              "6,1,CCTV6," + s + "/live/6.m3u8 " + skipped +
              "7,1,CCTV7," + s + "/live/7.m3u8\x1A" + skipped +
              "8,1,CCTV8," + s + "/live/8\x7F.m3u8" + skipped +
              "9,1,CCTV9," + s + "/live/9\x1B.m3u8" + skipped);
}

// When nothing was kept the user most wants to know why: the report is written, and the
// box that says nothing was kept stays as it is.
TEST_F(Report, IsWrittenWhenNothingWasKept) {
    test::SearchSite site({{"CCTV1", streams.at("/bad/1.m3u8")}});
    EXPECT_EQ(run_search(view, options(site.base())), RunOutcome::nothing_kept);
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].title, gbk("信息提示"));
    EXPECT_EQ(view.statuses.back(), gbk("等待任务"));
    EXPECT_EQ(without_times(read("报告_CCTV_已检测.csv")),
              "\xEF\xBB\xBF序号,页,电视台,直播源,验证时间,清晰度,结果,原因,用时(毫秒)\r\n"
              "1,1,CCTV1," + streams.at("/bad/1.m3u8") + ",2026-12-10,1920x1080,无效,不是播放列表,T\r\n");
    EXPECT_FALSE(std::filesystem::exists(output("TXT直播源_CCTV_已检测.txt")));
}

}  // namespace
}  // namespace strevo
