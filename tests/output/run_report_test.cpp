// The report's cells: RFC 4180 quoting, no formula a spreadsheet would run, and the words
// for why a probe said no.
#include "output/run_report.h"

#include <gtest/gtest.h>

namespace strevo {
namespace {

// Only a leading "=", "+", "-", "@" or tab gets an apostrophe, so "a=b" stays as it is. The
// apostrophe goes on before quoting, so "=A1,B1" comes out as "'=A1,B1" inside quotes. Quotes
// inside a field are doubled, and a field with a comma or line break is quoted.
TEST(ReportFile, QuotesWhereNeededAndNeverLeavesAFormula) {
    const struct {
        std::string field;
        std::string written;
    } cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"=1+1", "'=1+1"},
        {"+86", "'+86"},
        {"-CCTV", "'-CCTV"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\t=1", "'\t=1"},
        {"=A1,B1", "\"'=A1,B1\""},
        {"a=b", "a=b"},
    };
    for (const auto& c : cases) EXPECT_EQ(csv_field(c.field), c.written) << c.field;
}

TEST(ReportFile, NamesEveryReasonAProbeGives) {
    const struct {
        ProbeFailure failure;
        long status;
        const char* text;
    } cases[] = {
        {ProbeFailure::none, 200, ""},
        {ProbeFailure::refused, 0, "连接被拒绝"},
        {ProbeFailure::timed_out, 0, "超时"},
        {ProbeFailure::unresolved, 0, "无法解析主机"},
        {ProbeFailure::tls, 0, "TLS 握手失败（未校验证书）"},
        {ProbeFailure::http_status, 404, "HTTP 404"},
        {ProbeFailure::not_playlist, 200, "不是播放列表"},
        {ProbeFailure::unsupported_scheme, 0, "不支持的协议"},
        {ProbeFailure::closed, 0, "连接被关闭，没有回答"},
        {ProbeFailure::cut_short, 200, "回答不完整"},
        {ProbeFailure::too_many_redirects, 301, "重定向过多"},
        {ProbeFailure::too_slow, 200, "回答太慢"},
        {ProbeFailure::too_large, 200, "回答过大"},
        {ProbeFailure::other, 0, "网络错误"},
    };
    for (const auto& c : cases) {
        // alive is true only for ProbeFailure::none, which gives an empty text. Among these cases
        // only http_status shows the status in its words: 301 with too_many_redirects does not.
        EXPECT_EQ(probe_failure_text({.alive = c.failure == ProbeFailure::none, .failure = c.failure, .status = c.status}),
                  c.text);
    }
}

TEST(ReportFile, IsUtf8WithAByteOrderMarkAndCrLf) {
    // An empty report is the byte order mark and the header row, ended with CR LF.
    EXPECT_EQ(report_file_text({}), "\xEF\xBB\xBF序号,页,电视台,直播源,验证时间,清晰度,结果,原因,用时(毫秒)\r\n");
}

}  // namespace
}  // namespace strevo
