// The playlist reader on an encoder's playlists and on the forms playlists take in the wild.
#include "media/hls_playlist.h"

#include <gtest/gtest.h>

#include "media_fixtures.h"
#include "media_printers.h"

namespace strevo {
namespace {

using test::media_fixture;

// The fixture is a master playlist written by an encoder; `best_variant` should pick the variant
// with the higher bandwidth.
TEST(HlsPlaylist, AnEncodersMasterPlaylistLeadsToItsBestVariant) {
    const HlsPlaylist master = read_hls_playlist(media_fixture("hls_master.m3u8"));
    EXPECT_TRUE(master.is_playlist);
    // ASSERT rather than EXPECT, so that the indexing below never reads past a shorter vector.
    ASSERT_EQ(master.variants.size(), 2u);
    EXPECT_EQ(master.variants[0].uri, "stream_0/index.m3u8");
    EXPECT_EQ(master.variants[0].bandwidth, 2235200);
    // The extra parentheses keep the comma inside the braced `PictureSize` from splitting the
    // macro's arguments.
    EXPECT_EQ(master.variants[0].resolution, (PictureSize{1280, 720}));
    EXPECT_EQ(master.variants[1].uri, "stream_1/index.m3u8");
    EXPECT_EQ(master.variants[1].bandwidth, 585200);
    EXPECT_EQ(master.variants[1].resolution, (PictureSize{640, 360}));
    EXPECT_TRUE(master.segments.empty());
    // `best_variant` returns a pointer into the playlist's own `variants`, so the check is by
    // address: 2235200 beats 585200, which gives the first entry.
    EXPECT_EQ(best_variant(master), &master.variants[0]);
}

TEST(HlsPlaylist, AnEncodersMediaPlaylistGivesItsSegmentsAndInitSection) {
    // The fixture is an fMP4 media playlist: it lists segments and the init section in its
    // EXT-X-MAP, and has no STREAM-INF.
    const HlsPlaylist media = read_hls_playlist(media_fixture("hls_media_fmp4.m3u8"));
    EXPECT_TRUE(media.is_playlist);
    EXPECT_TRUE(media.variants.empty());
    EXPECT_EQ(media.segments,
              (std::vector<std::string>{"index0.m4s", "index1.m4s", "index2.m4s", "index3.m4s"}));
    EXPECT_EQ(media.map_uri, "init_0.mp4");
    // With four segments the live edge is the third from the end: index 4 - 3 = 1, which is
    // "index1.m4s".
    EXPECT_EQ(live_edge_segment(media), "index1.m4s");
    // A media playlist has no variants, so `best_variant` gives null rather than pointing into the
    // segments.
    EXPECT_EQ(best_variant(media), nullptr);
}

TEST(HlsPlaylist, AttributeListsAreReadByTheirRules) {
    // Each case holds the attribute text, the bandwidth it should give and the resolution it
    // should give. A bandwidth that is absent or rejected reads as 0, and a rejected resolution
    // reads as nullopt.
    const struct {
        const char* attributes;
        std::int64_t bandwidth;
        std::optional<PictureSize> resolution;
    } cases[] = {
        {R"(CODECS="avc1.64001f,mp4a.40.2",BANDWIDTH=800000,RESOLUTION=1280x720)", 800000,
         PictureSize{1280, 720}},
        {R"(NAME="BANDWIDTH=9,RESOLUTION=9x9",BANDWIDTH=700)", 700, std::nullopt},
        {"AVERAGE-BANDWIDTH=500000,BANDWIDTH=900000", 900000, std::nullopt},
        {"BANDWIDTH=900000,AVERAGE-BANDWIDTH=500000", 900000, std::nullopt},
        {"PROGRAM-ID=1, BANDWIDTH=128000, RESOLUTION=416X234", 128000, PictureSize{416, 234}},
        {"RESOLUTION=1920x1080", 0, PictureSize{1920, 1080}},
        {"BANDWIDTH=fast,RESOLUTION=wide", 0, std::nullopt},
        {"BANDWIDTH=-5,RESOLUTION=0x0", 0, std::nullopt},
        {"BANDWIDTH=99999999999999999999,RESOLUTION=20000x20000", 0, std::nullopt},
        {"", 0, std::nullopt},
        {R"(CODECS="avc1.64001f,BANDWIDTH=1)", 0, std::nullopt},  // a quote never closed
    };
    // Each case becomes the single STREAM-INF of a master playlist, so the variant and its URI
    // must survive whatever its attributes are. The cases check several rules. Commas inside
    // quotes do not split attributes, so NAME's text gives 700, not 9. AVERAGE-BANDWIDTH is never
    // taken for BANDWIDTH in either order. Spaces after commas and a capital X are accepted.
    // Negative, zero, overflowing and 20000x20000 values are dropped. An unclosed quote swallows
    // the rest of the line.
    for (const auto& c : cases) {
        const auto playlist = read_hls_playlist(std::string("#EXTM3U\n#EXT-X-STREAM-INF:") +
                                                c.attributes + "\nlow/index.m3u8\n");
        ASSERT_EQ(playlist.variants.size(), 1u) << c.attributes;
        EXPECT_EQ(playlist.variants[0].uri, "low/index.m3u8");
        EXPECT_EQ(playlist.variants[0].bandwidth, c.bandwidth) << c.attributes;
        EXPECT_EQ(playlist.variants[0].resolution, c.resolution) << c.attributes;
    }
}

TEST(HlsPlaylist, LinesOfEveryFormAreReadAndUrisKeptAsWritten) {
    // The body opens with a byte-order mark, CRLF line ends and a line of spaces before #EXTM3U,
    // and all of these must still be read as a playlist.
    const auto master = read_hls_playlist(
        "\xEF\xBB\xBF\r\n  \r\n#EXTM3U\r\n"
        "# a comment\r\n"
        "#EXT-X-INDEPENDENT-SEGMENTS\r\n"
        "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"aac\",URI=\"audio/index.m3u8\"\r\n"
        "#EXT-X-I-FRAME-STREAM-INF:BANDWIDTH=90000,URI=\"iframes.m3u8\"\r\n"
        "#EXT-X-STREAM-INF:BANDWIDTH=1000\r\n"
        "# a comment between the tag and its URI\r\n"
        "\r\n"
        "  ../low/index.m3u8?token=a,b  \r\n"
        "stray.m3u8\r\n"
        "#EXT-X-STREAM-INF:BANDWIDTH=1500\r\n"
        "mid\rline.m3u8\r\n"
        "stray.m3u8\r\n"
        "#EXT-X-STREAM-INF:BANDWIDTH=2000\n"
        "#EXT-X-STREAM-INF:BANDWIDTH=3000\n"
        "http://cdn.example/high/index.m3u8\n");
    EXPECT_TRUE(master.is_playlist);
    // Only two variants come out. The URIs in EXT-X-MEDIA and EXT-X-I-FRAME-STREAM-INF are not
    // variants. "stray.m3u8" lines with no pending STREAM-INF are dropped. The 1500 tag, whose URI
    // line holds a lone carriage return, yields none. The 2000 tag is replaced by the 3000 tag
    // before any URI arrives.
    ASSERT_EQ(master.variants.size(), 2u);
    // The URI is found past a comment and a blank line and trimmed of its surrounding spaces, but
    // its query and commas are kept as written.
    EXPECT_EQ(master.variants[0].uri, "../low/index.m3u8?token=a,b");
    EXPECT_EQ(master.variants[1].uri, "http://cdn.example/high/index.m3u8");
    EXPECT_EQ(master.variants[1].bandwidth, 3000);  // the tag right before the URI

    const auto live = read_hls_playlist(
        "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:1042\n"
        "#EXT-X-MAP:URI=\"init.mp4\",BYTERANGE=\"720@0\"\n#EXTINF:2.000,\n/live/1042.ts\n"
        "#EXT-X-DISCONTINUITY\n#EXTINF:2.000,title, with a comma\n1043.ts?k=1\n"
        "#EXT-X-MAP:URI=\"other.mp4\"\n#EXTINF:2.0\n1044.ts");
    // The last segment counts even with no final newline, and EXTINF works with no comma or with a
    // title that holds one.
    EXPECT_EQ(live.segments, (std::vector<std::string>{"/live/1042.ts", "1043.ts?k=1", "1044.ts"}));
    // The first EXT-X-MAP is the one kept; the later "other.mp4" is not taken.
    EXPECT_EQ(live.map_uri, "init.mp4");
}

TEST(HlsPlaylist, ATextThatDoesNotStartAsAPlaylistIsNone) {
    // #EXTM3U must open the first filled line as a whole token. Found later in the text, inside
    // markup or JSON, or followed by "X", it does not count, and such a text yields neither
    // variants nor segments.
    for (const char* text :
         {"", "\n\n", "<html><body>#EXTM3U</body></html>", "#EXTM3UX\nsegment.ts\n",
          "{\"playlist\":\"#EXTM3U\"}", "segment.ts\n#EXTM3U\n"}) {
        const auto playlist = read_hls_playlist(text);
        EXPECT_FALSE(playlist.is_playlist) << text;
        EXPECT_TRUE(playlist.variants.empty() && playlist.segments.empty()) << text;
    }
    // Attributes after a space on the #EXTM3U line still leave the text a playlist.
    EXPECT_TRUE(read_hls_playlist("#EXTM3U x-tvg-url=\"epg.xml\"\n").is_playlist);
}

// The probe stops reading once this says the start is known: never before the first line
// that holds something has ended, always at a zero byte or past the cap.
TEST(HlsPlaylist, ItsStartIsKnownOnceTheFirstFilledLineHasEnded) {
    // The cases work as follows. An empty or whitespace-only body is never known. After the
    // byte-order mark and CRLF, an #EXTM3U line with no end is not known yet. "<html>\n" is known
    // even though the answer will be no. A zero byte ends the probe at once. One newline past
    // `playlist_cap` is known.
    const struct {
        std::string body;
        bool known;
    } cases[] = {
        {"", false},
        {"\n\r\n  \t\n", false},
        {"\xEF\xBB\xBF\r\n#EXTM3U", false},
        {"#EXTM3U\n", true},
        {"<html>\n", true},
        {std::string("#EXT\0", 5), true},
        {std::string(playlist_cap + 1, '\n'), true},
    };
    // The printed body is cut to 20 bytes so that the cap-sized case does not flood the failure
    // message.
    for (const auto& c : cases) EXPECT_EQ(playlist_start_known(c.body), c.known) << testing::PrintToString(c.body.substr(0, 20));
}

// Ties in bandwidth are broken by the larger picture, a resolution beats none, and a full tie
// keeps the first variant.
TEST(HlsPlaylist, TheBestVariantHasTheHighestBandwidthThenTheLargerPicture) {
    const struct {
        const char* what;
        std::vector<std::string> attributes;  // of the variants a, b, ...
        std::string best;
    } cases[] = {
        {"the highest bandwidth",
         {"BANDWIDTH=1000,RESOLUTION=1920x1080", "BANDWIDTH=2000,RESOLUTION=640x360"},
         "b"},
        {"at the same bandwidth, the larger picture",
         {"BANDWIDTH=1000,RESOLUTION=640x360", "BANDWIDTH=1000,RESOLUTION=1280x720"},
         "b"},
        {"a picture before none", {"BANDWIDTH=1000", "BANDWIDTH=1000,RESOLUTION=320x180"}, "b"},
        {"all the same: the first", {"BANDWIDTH=1000", "BANDWIDTH=1000"}, "a"},
    };
    for (const auto& c : cases) {
        std::string text = "#EXTM3U\n";
        // `uri++` names the variants "a", "b" and so on, in order, so `best` names the winner by
        // letter.
        char uri = 'a';
        for (const auto& attributes : c.attributes)
            text += "#EXT-X-STREAM-INF:" + attributes + "\n" + uri++ + "\n";
        const auto playlist = read_hls_playlist(text);
        const HlsVariant* best = best_variant(playlist);
        ASSERT_NE(best, nullptr) << c.what;
        EXPECT_EQ(best->uri, c.best) << c.what;
    }
}

TEST(HlsPlaylist, TheLiveEdgeSegmentIsTheThirdFromTheEndOrTheFirst) {
    const std::vector<std::string> all = {"s1", "s2", "s3", "s4", "s5"};
    // `edges[count]` is what the first `count` segments should give. None gives no edge; one to
    // three give "s1"; four give "s2" (index 1); five give "s3" (index 2).
    const std::optional<std::string> edges[] = {std::nullopt, "s1", "s1", "s1", "s2", "s3"};
    for (std::size_t count = 0; count <= all.size(); ++count) {
        HlsPlaylist playlist;
        // The cast is needed because iterator arithmetic takes a signed difference.
        playlist.segments.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(count));
        EXPECT_EQ(live_edge_segment(playlist), edges[count]) << count << " segments";
    }
}

}  // namespace
}  // namespace strevo

namespace strevo {
namespace {

// Read as it arrives: any chunking gives what the whole text gives; a line too long to be
// anything wanted is passed over without being kept, and a zero byte ends the text.
TEST(HlsPlaylistReader, ReadsInOnePassWhateverTheChunks) {
    // Several hard cases are built into one text. There is a byte-order mark with mixed line ends,
    // then 100000 empty lines after the header. An EXTINF is followed by a line one byte longer
    // than `longest_line`, which must not become a segment. The last segment is left with no final
    // newline.
    const std::string text = "\xEF\xBB\xBF\r\n\n#EXTM3U\r\n" + std::string(100'000, '\n') +
                             "#EXTINF:2,\r\n" + std::string(HlsPlaylistReader::longest_line + 1, 'x') +
                             "\n#EXTINF:2,\na.ts\n#EXTINF:2,\nb.ts\n#EXTINF:2,\nc.ts";
    const HlsPlaylist whole = read_hls_playlist(text);
    ASSERT_TRUE(whole.is_playlist);
    EXPECT_EQ(whole.segments, (std::vector<std::string>{"a.ts", "b.ts", "c.ts"}));
    // A chunk of 1 splits the byte-order mark and every CRLF pair; 7 splits lines at odd points;
    // 4096 puts many whole lines in each feed.
    for (const size_t chunk : {size_t{1}, size_t{7}, size_t{4096}}) {
        HlsPlaylistReader reader;
        // `substr` clamps at the end, so the last chunk may be shorter than the rest.
        for (size_t at = 0; at < text.size(); at += chunk) reader.feed(std::string_view(text).substr(at, chunk));
        const HlsPlaylist read = reader.finish();
        EXPECT_TRUE(read.is_playlist) << chunk;
        EXPECT_EQ(read.segments, whole.segments) << chunk;
    }

    HlsPlaylistReader cut;
    // The length of 46 is passed because the literal holds a zero byte after "b"; the bytes fed
    // run past that zero.
    cut.feed(std::string("#EXTM3U\n#EXTINF:2,\na.ts\n#EXTINF:2,\nb\0.ts\n#EXTINF:2,\nc.ts\n", 46));
    // The zero byte ends the text as soon as it is fed, before `finish`.
    EXPECT_TRUE(cut.ended());
    // The line the zero cut still yields "b", and nothing after the zero is read.
    EXPECT_EQ(cut.finish().segments, (std::vector<std::string>{"a.ts", "b"}));  // the text ends at the zero
}

}  // namespace
}  // namespace strevo
