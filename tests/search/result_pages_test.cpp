#include "search/result_pages.h"

#include <gtest/gtest.h>

#include "search/found_source.h"
#include "search/page_parser.h"
#include "text/code_page.h"

namespace strevo {

namespace {

TEST(ResultPages, AddressOfAPage) {
    EXPECT_EQ(page_address("https://site.example", 1, "CCTV"),
              "https://site.example/iptvsearch/?page=1&s=CCTV");
    EXPECT_EQ(page_address("https://site.example", 12, gbk("卫视 1")),
              "https://site.example/iptvsearch/?page=12&s=%E5%8D%AB%E8%A7%86+1");
}

TEST(ResultPages, TotalAndPageCount) {
    const std::pair<const char*, int> totals[] = {
        {"<p>About 1 results</p>", 1},   {"About 29 results", 29}, {"About 1,234 results", 1234},
        {"About 7 result", 0},           {"nothing here", 0},      {"about 7 results", 0},
    };
    for (const auto& [text, total] : totals) EXPECT_EQ(read_total(text), total) << text;

    const std::pair<int, int> counts[] = {{1, 1}, {29, 1}, {30, 2}, {45, 2}, {59, 2},
                                          {60, 3}, {61, 3}, {1234, 42}};
    for (const auto& [total, pages] : counts) EXPECT_EQ(page_count(total), pages) << total;
}

TEST(ResultPages, PageTextJoinsConvertedPagesWithCrLf) {
    std::string page_text;
    append_page(page_text, "\xE5\x8D\xAB\xE8\xA7\x86");
    append_page(page_text, "");  // a failed request adds only its line end
    append_page(page_text, std::string("b\0junk", 6));  // a zero byte hides nothing after it
    EXPECT_EQ(page_text, gbk("卫视") + "\r\n\r\nb\x1Ajunk\r\n");
}

// One result in the site's markup; an empty resolution leaves its piece out.
std::string result(const std::string& name, const std::string& address, const std::string& time,
                   const std::string& resolution) {
    std::string html = "<div class=\"channel\"><div style=\"float: left;\"  >" + name +
                       "</div></div>\n<div class=\"m3u8\"><img onclick=copyto(\"" + address +
                       "\") src=\"copy.png\"></div>\n<div class=\"resolution\"><i>" + time + " ";
    if (!resolution.empty()) html += std::string(35, ' ') + "&#8226;" + resolution + " ";
    return html + "</i></div>\n";
}

TEST(PageParser, CutsEntriesFromTheMarkers) {
    std::string page_text;
    append_page(page_text, "<html>About 3 results" + result("CCTV-1", "http://a/1.m3u8", "12-10 08:00", "1920x1080") +
                               result("CCTV-2", "http://a/2", "12-09", ""));
    append_page(page_text, result("湖南卫视", "http://[::1]/3", "12-08", "720x576") + "</html>");
    const ResultLists lists = cut_result_lists(page_text);
    ASSERT_EQ(lists.entry_count(), 3);
    ASSERT_EQ(lists.complete_entry_count(), 3);
    EXPECT_EQ(lists.names, (std::vector<std::string>{"CCTV-1", "CCTV-2", gbk("湖南卫视")}));
    EXPECT_EQ(lists.addresses, (std::vector<std::string>{"http://a/1.m3u8", "http://a/2", "http://[::1]/3"}));
    EXPECT_EQ(lists.times, (std::vector<std::string>{"12-10", "12-09", "12-08"}));
    // The second result has no resolution: the third's moves up and the third gets "未知".
    EXPECT_EQ(lists.resolution(1), "1920x1080");
    EXPECT_EQ(lists.resolution(2), "720x576");
    EXPECT_EQ(lists.resolution(3), gbk("未知"));

    EXPECT_EQ(cut_result_lists("<html>no markers</html>\r\n").entry_count(), 0);
}

TEST(PageParser, SurplusNamesHaveNoEntry) {
    const std::string page_text = result("A", "http://a/1", "t1", "r") +
                                  "<div style=\"float: left;\"  >B</div>\r\n";
    const ResultLists lists = cut_result_lists(page_text);
    EXPECT_EQ(lists.entry_count(), 2);
    EXPECT_EQ(lists.complete_entry_count(), 1);
}

// 0x80 (the euro sign) and 0xFF are single bytes: a name ending in one still ends at its
// own "</div>", and a lost "</div>" costs one name, not the next result's.
TEST(PageParser, NamesEndAtTheirOwnMarkers) {
    const std::string page_text = result("CCTV\x80", "http://a/1", "t1", "r") +
                                  result("B\xFF", "http://a/2", "t2", "r") +
                                  "<div style=\"float: left;\"  >lost" + result("C", "http://a/3", "t3", "r");
    const ResultLists lists = cut_result_lists(page_text);
    EXPECT_EQ(lists.names,
              (std::vector<std::string>{"CCTV\x80", "B\xFF", "lost<div class=\"channel\">", "C"}));
}

// A found address is read once: its host and port as libcurl reads them (the unit of the
// per-host limits), its family and its kind. One that libcurl cannot read stands for its own
// host, as every transfer to it does.
TEST(FoundSources, AreReadOnceWithHostFamilyAndKind) {
    const struct {
        const char* address;
        const char* host_and_port;
        bool ipv6;
        SourceKind kind;
    } cases[] = {
        {"http://Host.example/live/1.m3u8?token=a", "Host.example:80", false, SourceKind::playlist},
        {"https://[2409:8087::1]/tv.M3U8", "[2409:8087::1]:443", true, SourceKind::other},  // letters keep their case
        {"http://[::1]:8080/a.flv", "[::1]:8080", true, SourceKind::flash_video},
        {"http://h/x.flv/index.m3u8", "h:80", false, SourceKind::playlist},  // a playlist first
        {"http://10.0.0.1:8080/ch1", "10.0.0.1:8080", false, SourceKind::other},
        {"udp://@239.1.1.1:5000", "239.1.1.1:5000", false, SourceKind::other},
        {"p2p://abc/1", "p2p://abc/1", false, SourceKind::other},  // a scheme without a port of its own
        {"http://h/a b.m3u8", "http://h/a b.m3u8", false, SourceKind::playlist},
    };
    for (const auto& c : cases) {
        const FoundSource source = read_found_source(c.address);
        EXPECT_EQ(source.address, c.address);
        EXPECT_EQ(source.host_and_port, c.host_and_port) << c.address;
        EXPECT_EQ(source.ipv6, c.ipv6) << c.address;
        EXPECT_EQ(source.kind, c.kind) << c.address;
        EXPECT_TRUE(source.is_stream) << c.address;
    }
    EXPECT_FALSE(read_found_source("#EXTINF:-1,x").is_stream);
}

}  // namespace
}  // namespace strevo
