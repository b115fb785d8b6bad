#include "results/kept_sources.h"
#include "results/sorting.h"

#include <gtest/gtest.h>

#include <map>

#include "text/code_page.h"

namespace strevo {
namespace {

// The family is the host's: an IPv6 literal in brackets. A bracket elsewhere (in the path)
// does not make an address IPv6; one that libcurl cannot read counts by its brackets.
TEST(KeptSources, FamilyRule) {
    const struct {
        std::string address;
        bool ipv6;
    } cases[] = {
        {"http://[2409:8087::1]:80/live.m3u8", true},
        {"rtsp://[2409:8087:74F1::21]/x", true},
        {"http://1.2.3.4:80/live.m3u8", false},
        {"http://2409:8087::1/x", false},  // no brackets
        {"http://1.2.3.4/live/a[1].m3u8", false},
        {"http://1.2.3.4/tv?id=[5]", false},
        {"http://[2409:8087::1]/a b.m3u8", true},  // a blank: libcurl does not read it
        {"http://[2409:8087::1/x", true},          // no closing bracket
        {"http://h/a b", false},
    };
    for (const auto& c : cases) {
        const FoundSource source = read_found_source(c.address);
        EXPECT_EQ(source.ipv6, c.ipv6) << c.address;
        EXPECT_TRUE(fits_family(source, FamilyRule::all)) << c.address;
        EXPECT_EQ(fits_family(source, FamilyRule::ipv6_only), c.ipv6) << c.address;
        EXPECT_EQ(fits_family(source, FamilyRule::ipv4_only), !c.ipv6) << c.address;
    }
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
// CR and every LF goes, not only the CR LF pair, and so does every other control character.
TEST(KeptSources, ChannelsAreCleaned) {
    const std::pair<std::string, std::string> channels[] = {
        {"cctv-5+", "CCTV5+"}, {"cc\r\ntv-1", "CCTV1"}, {"cc\ntv", "CCTV"},
        {"cc\rtv", "CCTV"},    {"\n\r\n-", ""},       {"c\r-\nc", "CC"},
        {"\x01" "CC\x1BTV\x0B" "5\x0C\x7F", "CCTV5"},  // every control character, DEL too
        {"CC\x1ATV", "CCTV"},  // a C1 control, as a page's text holds it
    };
    for (const auto& [channel, cleaned] : channels) {
        EXPECT_EQ(clean_channel(channel), cleaned) << testing::PrintToString(channel);
    }
}

TEST(KeptSources, StreamAddressesHoldNoControlCharacterAndEndInNoSpace) {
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
        {"http://a/\x7F", false},
        {"http://a/\x1A" "b", false},  // a C1 control, as a page's text holds it
        // An address that ends in a space was cut or mended by someone: it is not probed as
        // another address.
        {"http://a/b ", false},
        {"http://a/b\xA1\xA1", false},  // the ideographic space
        {"http://a/b\xD3\xA1", true},   // a character whose trail byte is A1
    };
    for (const auto& [address, stream] : cases) {
        EXPECT_EQ(is_stream_address(address), stream) << testing::PrintToString(address);
    }
}

// Per channel the fastest played; a tie goes to the larger picture, then to the one found
// first; the unmeasured count as the slowest, so without measures the first found stay.
TEST(KeptSources, TheBestOfEachChannelAreChosen) {
    const auto measured = [](std::int64_t speed, int height) {
        return MediaMeasure{.kind = MediaKind::mpeg_ts, .picture = PictureSize{height * 16 / 9, height}, .bytes_per_second = speed};
    };
    const std::vector<KeptSource> sources = {
        {{"A", "a1", "t", "r"}, measured(100, 720), 1},
        {{"A", "a2", "t", "r"}, measured(300, 720), 2},
        {{"B", "b1", "t", "r"}, std::nullopt, 3},
        {{"A", "a3", "t", "r"}, measured(300, 1080), 4},
        {{"B", "b2", "t", "r"}, std::nullopt, 5},
        {{"A", "a4", "t", "r"}, measured(300, 1080), 6},
        {{unknown_text(), "u1", "t", "r"}, measured(100, 720), 7},
        {{unknown_text(), "u2", "t", "r"}, measured(300, 720), 8},
    };
    const struct {
        int best;
        std::vector<int> left_out;
    } cases[] = {{0, {}}, {1, {1, 2, 5, 6}}, {2, {1, 2}}, {3, {1}}};
    for (const auto& c : cases) {
        const BestChoice choice = choose_best_per_channel(sources, c.best);
        EXPECT_EQ(choice.left_out, c.left_out) << c.best;
        EXPECT_EQ(choice.chosen.size() + choice.left_out.size(), sources.size());
    }
    std::vector<int> by_speed;
    for (const KeptSource& source : ordered_sources(sources, SortRule::by_speed)) by_speed.push_back(source.number);
    EXPECT_EQ(by_speed, (std::vector<int>{2, 4, 6, 8, 1, 7, 3, 5}));  // fastest first, ties as found
}

// With a history, the sources that kept playing come first, however fast another was this
// once; among equally steady ones the measures decide as before.
TEST(KeptSources, TheSteadiestOfEachChannelAreChosenFirst) {
    const auto speed = [](std::int64_t bytes_per_second) {
        return MediaMeasure{.kind = MediaKind::mpeg_ts, .bytes_per_second = bytes_per_second};
    };
    const std::vector<KeptSource> sources = {
        {{"A", "fast-once", "t", "r"}, speed(900), 1},
        {{"A", "steady", "t", "r"}, speed(100), 2},
        {{"A", "steady-faster", "t", "r"}, speed(200), 3},
        {{"A", "twice", "t", "r"}, speed(800), 4},
    };
    const std::map<std::string, int> kept_runs = {{"fast-once", 1}, {"steady", 10}, {"steady-faster", 10}, {"twice", 2}};
    const Steadiness steadiness = [&](const KeptSource& s) { return kept_runs.at(s.record.address); };
    EXPECT_EQ(choose_best_per_channel(sources, 1, steadiness).left_out, (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(choose_best_per_channel(sources, 3, steadiness).left_out, (std::vector<int>{1}));
    EXPECT_EQ(choose_best_per_channel(sources, 1).left_out, (std::vector<int>{2, 3, 4}));
}

}  // namespace
}  // namespace strevo
