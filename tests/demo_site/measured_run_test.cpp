// A search of the demo site with the media step and at most two sources per channel: every
// source that plays is measured at its real picture size, every one that does not is named
// with its reason, and the surplus of a channel is left out as not chosen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <sstream>

#include "demo_site.h"
#include "platform/run_directory.h"
#include "run/run_search.h"
#include "support/demo_streams.h"
#include "support/fake_view.h"
#include "support/read_file.h"
#include "text/code_page.h"

namespace strevo {
namespace {

namespace fs = std::filesystem;

// The eight report columns the checks use, read by position in rows_of.
struct Row {
    std::string channel, address, outcome, reason, picture, speed, pace, media;
};

// The report's rows; none of the demo's fields holds a comma or a quote.
std::vector<Row> rows_of(const std::string& report) {
    std::vector<Row> rows;
    std::istringstream lines(report);
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, ',');) f.push_back(field);
        // Short rows are padded with empty fields so that index 13 is always in range; a missing
        // column reads as empty.
        f.resize(14);
        // Columns 2, 3, 6, 7, 9, 10, 11 and 13 hold the channel, address, outcome, reason,
        // picture, speed, pace and media type.
        rows.push_back({f[2], f[3], f[6], f[7], f[9], f[10], f[11], f[13]});
    }
    return rows;
}

// Maps the failure the demo serves at an address to the reason text the report gives it; a playing
// stream has no reason, hence the empty string.
std::string expected_reason(test::DemoMedia media) {
    switch (media) {
        case test::DemoMedia::http_404: return "HTTP 404";
        case test::DemoMedia::not_media: return "不是音视频";
        case test::DemoMedia::below_bit_rate: return "速度低于码率";
        case test::DemoMedia::plays: break;
    }
    return "";
}

TEST(MeasuredRun, EverySourceIsMeasuredOrNamedAndTheBestTwoOfAChannelAreKept) {
    demo::DemoSite site;
    ASSERT_TRUE(site.start({.port = 0}));
    const fs::path folder = fs::temp_directory_path() / ("strevo_measured_" + std::to_string(getpid()));
    fs::remove_all(folder);
    test::FakeView view;
    view.keyword_text = gbk("卫视");
    view.measure = true;
    // At most two sources per channel are kept, ordered by speed, so any further playing sources
    // are reported as 落选, not chosen.
    view.best = 2;
    view.order = SortRule::by_speed;
    const RunOptions options{.search_base = site.base(),
                             .output_folder = folder,
                             .library = {run_directory() / XL_BUILT_RELATIVE_FOLDER / XL_BUILT_NAME, {}},
                             .probes = {.media_time = std::chrono::milliseconds(1'500)},
                             .timings = {.page_count_pause = std::chrono::milliseconds(0)}};
    ASSERT_EQ(run_search(view, options), RunOutcome::files_written);

    // The report is named after the keyword 卫视.
    const std::vector<Row> rows = rows_of(test::read_file(folder / test::utf8_path("报告_卫视_已检测.csv")));
    std::map<std::string, int> reasons;
    std::map<std::string, int> kept_of_channel;
    int not_chosen = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.address);
        // Kept and not-chosen rows both played, so the demo must serve the address as playing
        // media. The report must give its real picture size, a TS or FLV type, over 64 KB/s and a
        // pace of at least 1.0.
        if (row.outcome == "保留" || row.outcome == "落选") {
            ASSERT_TRUE(test::demo_stream_alive(row.address, site));
            const test::ExpectedMedia expected = test::demo_stream_media(row.address);
            EXPECT_EQ(expected.outcome, test::DemoMedia::plays);
            EXPECT_EQ(row.picture, std::to_string(expected.picture.width) + "x" + std::to_string(expected.picture.height));
            EXPECT_TRUE(row.media == "TS" || row.media == "FLV") << row.media;
            EXPECT_GT(std::stoll(row.speed), 64) << "KB/s";
            ASSERT_FALSE(row.pace.empty()) << "the demo's media carry their time";
            EXPECT_GE(std::stod(row.pace), 1.0);
            if (row.outcome == "保留") ++kept_of_channel[row.channel];
            if (row.outcome == "落选") ++not_chosen;
        } else if (row.outcome == "无效" && test::demo_stream_alive(row.address, site)) {
            const std::string reason = expected_reason(test::demo_stream_media(row.address).outcome);
            EXPECT_EQ(row.reason, reason);
            ++reasons[reason];
        }
    }
    // Each of the three failure kinds must appear at least once.
    for (const char* reason : {"HTTP 404", "不是音视频", "速度低于码率"}) EXPECT_GT(reasons[reason], 0) << reason;
    // At least one source was cut by the limit of two, so the limit was exercised.
    EXPECT_GT(not_chosen, 0);
    for (const auto& [channel, kept] : kept_of_channel) EXPECT_LE(kept, 2) << channel;
    fs::remove_all(folder);
}

}  // namespace
}  // namespace strevo
