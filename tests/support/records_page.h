// A result page with the fields that real pages hold and that a comma-joined line cannot
// carry: an address with commas (a multi-bitrate manifest), a channel with a comma, empty
// resolutions, times and channels, a repeat of an address whose first entry had empty fields,
// and a comma in a resolution. With what a run without probing keeps of it. Texts in UTF-8.
#pragma once

#include <string>
#include <vector>

#include "support/search_site.h"

namespace strevo::test {

inline std::vector<SiteResult> records_page_results() {
    const std::string host = "http://127.0.0.1:9";
    return {
        {"cctv-4", host + "/i/live_,800,1200,.mp4.csmil/master.m3u8", "2026-12-10", "1280x720"},
        {"凤凰卫视,中文台", host + "/f", "2026-12-09", "1920x1080"},
        {"CCTV5", host + "/a", "2026-12-08", ""},
        {"CCTV6", host + "/b", "", "720x576"},
        {"", host + "/c", "", "1920x1080"},
        {"CCTV7", host + "/c", "2026-12-07", "1280x720"},  // a repeat of the one before
        {"CCTV8", host + "/d", "2026-12-06", "1920x1080,HDR"},
    };
}

struct ExpectedRecord {
    std::string channel;
    std::string address;
    std::string checked_at;
    std::string resolution;
};

// What each result of the page is kept as, by its place on the page (from 1; the repeat,
// 6, is not kept).
inline const std::vector<ExpectedRecord>& records_page_kept() {
    static const std::vector<ExpectedRecord> kept = [] {
        const std::vector<SiteResult> found = records_page_results();
        const auto address = [&](int i) { return found[static_cast<size_t>(i - 1)].address; };
        return std::vector<ExpectedRecord>{
            {},
            {"CCTV4", address(1), "2026-12-10", "1280x720"},
            {"凤凰卫视，中文台", address(2), "2026-12-09", "1920x1080"},
            {"CCTV5", address(3), "2026-12-08", "未知"},
            {"CCTV6", address(4), "未知", "720x576"},
            {"未知", address(5), "未知", "1920x1080"},
            {},
            {"CCTV8", address(7), "2026-12-06", "1920x1080,HDR"},
        };
    }();
    return kept;
}

// The report of a run without probing: every result as the page gave it.
inline std::string records_page_report() {
    const std::string host = "http://127.0.0.1:9";
    return "\xEF\xBB\xBF"
           "序号,页,电视台,直播源,验证时间,清晰度,结果,原因,用时(毫秒)\r\n"
           "1,1,cctv-4,\"" + host + "/i/live_,800,1200,.mp4.csmil/master.m3u8\",2026-12-10,1280x720,保留,,\r\n"
           "2,1,\"凤凰卫视,中文台\"," + host + "/f,2026-12-09,1920x1080,保留,,\r\n"
           "3,1,CCTV5," + host + "/a,2026-12-08,,保留,,\r\n"
           "4,1,CCTV6," + host + "/b,,720x576,保留,,\r\n"
           "5,1,," + host + "/c,,1920x1080,保留,,\r\n"
           "6,1,CCTV7," + host + "/c,2026-12-07,1280x720,重复,,\r\n"
           "7,1,CCTV8," + host + "/d,2026-12-06,\"1920x1080,HDR\",保留,,\r\n";
}

}  // namespace strevo::test
