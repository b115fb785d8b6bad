#include "results/kept_sources.h"

#include <gtest/gtest.h>

#include "text/code_page.h"

namespace strevo {
namespace {

TEST(KeptSources, FamilyRule) {
    const std::string v6 = "http://[2409:8087::1]:80/live.m3u8";
    const std::string v4 = "http://1.2.3.4:80/live.m3u8";
    EXPECT_TRUE(fits_family(v6, FamilyRule::all));
    EXPECT_TRUE(fits_family(v6, FamilyRule::ipv6_only));
    EXPECT_FALSE(fits_family(v6, FamilyRule::ipv4_only));
    EXPECT_TRUE(fits_family(v4, FamilyRule::all));
    EXPECT_FALSE(fits_family(v4, FamilyRule::ipv6_only));
    EXPECT_TRUE(fits_family(v4, FamilyRule::ipv4_only));
    EXPECT_TRUE(fits_family("http://2409:8087::1/x", FamilyRule::ipv4_only));  // no brackets
}

TEST(KeptSources, RepeatsAreWholeAddressesOfKeptEntries) {
    KeptSources kept;
    EXPECT_FALSE(kept.is_duplicate(""));
    kept.keep({"cctv-5+", "http://a/live/1", "12-10", "1920x1080"});
    kept.keep({"cc\r\ntv-1", "http://a/live", "12-09", gbk("未知")});
    EXPECT_EQ(kept.records(), (std::vector<SourceEntry>{{"CCTV5+", "http://a/live/1", "12-10", "1920x1080"},
                                                        {"CCTV1", "http://a/live", "12-09", gbk("未知")}}));
    EXPECT_TRUE(kept.is_duplicate("http://a/live/1"));
    EXPECT_TRUE(kept.is_duplicate("http://a/live"));
    // Whole addresses are compared: a prefix of a kept address is a new address, and so is
    // a kept time or an empty address.
    EXPECT_FALSE(kept.is_duplicate("http://a/li"));
    EXPECT_FALSE(kept.is_duplicate("12-10"));
    EXPECT_FALSE(kept.is_duplicate(""));
    EXPECT_FALSE(kept.is_duplicate("HTTP://A/LIVE"));
}

// Each field keeps its place: an address keeps its commas, a channel's comma becomes "，",
// an empty channel, time or resolution reads 未知, and no line break survives in any field
// (it would start a playlist or list line of its own).
TEST(KeptSources, EveryFieldStaysWholeAndInItsPlace) {
    const std::string unknown = gbk("未知");
    const struct {
        SourceEntry found;
        SourceEntry kept;
    } cases[] = {
        {{"cctv-4", "http://h/i/live_,800,1200,.mp4.csmil/master.m3u8", "12-10", "1280x720"},
         {"CCTV4", "http://h/i/live_,800,1200,.mp4.csmil/master.m3u8", "12-10", "1280x720"}},
        {{gbk("凤凰卫视,中文台"), "http://f", "12-10", "1920x1080,HDR"},
         {gbk("凤凰卫视，中文台"), "http://f", "12-10", "1920x1080,HDR"}},
        {{"", "http://e", "", ""}, {unknown, "http://e", unknown, unknown}},
        {{"\n\r\n-", "http://b", "\r\n", "\n"}, {unknown, "http://b", unknown, unknown}},
        {{"a\nb", "http://a", "12-10\n<b>", "1920\rx1080"}, {"AB", "http://a", "12-10<b>", "1920x1080"}},
    };
    for (const auto& c : cases) {
        KeptSources kept;
        kept.keep(c.found);
        EXPECT_EQ(kept.records().at(0), c.kept) << testing::PrintToString(c.found.channel);
        EXPECT_EQ(kept_record(c.found), c.kept);
    }
}

// A page that breaks a line inside an element must not break a playlist or list line: every
// CR and every LF goes, not only the CR LF pair.
TEST(KeptSources, ChannelsAreCleaned) {
    const std::pair<std::string, std::string> channels[] = {
        {"cctv-5+", "CCTV5+"}, {"cc\r\ntv-1", "CCTV1"}, {"cc\ntv", "CCTV"},
        {"cc\rtv", "CCTV"},    {"\n\r\n-", ""},       {"c\r-\nc", "CC"},
    };
    for (const auto& [channel, cleaned] : channels) {
        EXPECT_EQ(clean_channel(channel), cleaned) << testing::PrintToString(channel);
    }
}

TEST(KeptSources, StreamAddressesHoldNoControlCharacters) {
    const std::pair<std::string, bool> cases[] = {
        {"http://1.2.3.4/live.m3u8", true},
        {"rtmp://a/b c", true},  // a blank is the site's business, not a line break
        {"http://a/\x80\xFF", true},
        {"http://a/\nhttp://b", false},
        {"http://a/\r", false},
        {"http://a/\tb", false},
        {std::string("http://a/\0b", 10), false},
        {"\x1F", false},
        {"", false},  // an entry without an address is no source
        {"#EXTINF:-1 ,x", false},  // a player reads it as a directive
        {"http://a/#x", true},
    };
    for (const auto& [address, stream] : cases) {
        EXPECT_EQ(is_stream_address(address), stream) << testing::PrintToString(address);
    }
}

}  // namespace
}  // namespace strevo
