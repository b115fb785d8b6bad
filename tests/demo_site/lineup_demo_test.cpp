// The sample lineup against the demo site, probed and measured: the files read back as
// groups, then channels, then sources, in the lineup's order and the fastest first.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "demo_site.h"
#include "platform/run_directory.h"
#include "run/lineup_run.h"
#include "support/fake_view.h"
#include "support/read_file.h"
#include "text/code_page.h"

namespace strevo {
namespace {

namespace fs = std::filesystem;

// Splits text at newlines and drops a trailing carriage return, so a file with CRLF endings
// compares the same; an empty text gives no lines, and a last line without a newline is still
// kept.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
    // getline yields nothing after a final comma, so the empty last field is added here: "a,b,"
    // gives "a", "b" and "". An empty line gives no fields.
    if (line.ends_with(',')) fields.emplace_back();
    return fields;
}

struct Listed {
    std::string group, channel, address;
};

TEST(LineupDemo, TheSampleLineupReadsBackAsGroupsChannelsAndTheirFastestSourcesFirst) {
    demo::DemoSite site;
    ASSERT_TRUE(site.start({.port = 0}));
    // A folder per process keeps parallel runs apart, and removing it first keeps the files of an
    // earlier run from being read back.
    const fs::path folder = fs::temp_directory_path() / ("strevo_lineup_demo_" + std::to_string(getpid()));
    fs::remove_all(folder);
    test::FakeView view;
    view.measure = true;
    view.order = SortRule::by_speed;
    view.pages = "1";
    // Each media probe is cut off after 1.5 seconds, and the pause between page counts is zero so
    // the run does not wait.
    const RunOptions options{.search_base = site.base(),
                             .output_folder = folder,
                             .library = {run_directory() / XL_BUILT_RELATIVE_FOLDER / XL_BUILT_NAME, {}},
                             .probes = {.media_time = std::chrono::milliseconds(1'500)},
                             .timings = {.page_count_pause = std::chrono::milliseconds(0)}};
    ASSERT_EQ(run_lineup(view, options, run_directory() / fs::path(u8"频道清单.txt")), RunOutcome::files_written);

    // The report: each kept source's measured speed, and the rows of each lineup channel.
    std::map<std::string, long long> speed_of;
    std::map<std::string, std::vector<std::string>> found_names;
    std::vector<std::string> unserved;
    // Of the report's columns, 1 is the lineup channel, 4 the name a source was found under, 5 its
    // address, 8 the outcome (保留 kept, 无源 no source) and 12 the measured speed.
    for (const std::string& line : lines_of(test::read_file(folder / test::utf8_path("报告_频道清单_已检测.csv")))) {
        const std::vector<std::string> f = fields_of(line);
        // Field 12 is the highest one read, so a shorter row fails here instead of indexing past
        // the end.
        ASSERT_GE(f.size(), 13u) << line;
        if (f[8] == "无源") unserved.push_back(f[1]);
        // Speeds are keyed by address so that adjacent sources of the list can be compared below;
        // a listed address missing here makes at() throw.
        if (f[8] == "保留") speed_of[f[5]] = std::stoll(f[12]);
        if (!f[1].empty() && f[8] == "保留") found_names[f[1]].push_back(f[4]);
    }
    EXPECT_EQ(unserved, std::vector<std::string>{"CCTV4K"});
    // No source found for CCTV1 may carry 10 in its name, so the sources of CCTV10 are not taken
    // for CCTV1.
    for (const std::string& name : found_names["CCTV1"]) EXPECT_EQ(name.find("10"), std::string::npos) << name;
    const auto& phoenix = found_names["凤凰卫视"];
    // A source named in traditional characters still counts for the lineup's 凤凰卫视.
    EXPECT_TRUE(std::any_of(phoenix.begin(), phoenix.end(), [](const std::string& n) { return n.starts_with("鳳凰衛視"); }));

    // The list: groups, then the channels of each in the lineup's order, each channel's
    // sources the fastest first.
    std::vector<Listed> listed;
    std::string group;
    std::vector<std::string> groups;
    for (const std::string& line : lines_of(test::read_file(folder / test::utf8_path("TXT直播源_频道清单_已检测.txt")))) {
        if (line.empty()) continue;
        const size_t comma = line.find(',');
        ASSERT_NE(comma, std::string::npos) << line;
        // A line ending in #genre# opens a group, and each later line is channel,address under the
        // latest group.
        if (line.substr(comma + 1) == "#genre#") {
            group = line.substr(0, comma);
            groups.push_back(group);
            continue;
        }
        listed.push_back({group, line.substr(0, comma), line.substr(comma + 1)});
    }
    EXPECT_EQ(groups, (std::vector<std::string>{"央视频道", "卫视频道"}));
    const std::vector<std::string> lineup_order = {"CCTV1",    "CCTV2",    "CCTV5",    "CCTV5+",   "CCTV10",  "CCTV13",
                                                   "湖南卫视", "浙江卫视", "东方卫视", "广东卫视", "凤凰卫视"};
    std::vector<std::string> channels;
    for (size_t i = 0; i < listed.size(); ++i) {
        // A channel's run begins where the name changes, and inside a run each source must be no
        // faster than the one before. A channel split into two runs would appear twice in channels
        // and fail the order check.
        if (i == 0 || listed[i].channel != listed[i - 1].channel) {
            channels.push_back(listed[i].channel);
        } else {
            EXPECT_GE(speed_of.at(listed[i - 1].address), speed_of.at(listed[i].address)) << listed[i].address;
        }
    }
    EXPECT_EQ(channels, lineup_order);

    // The playlist lists the same sources in the same order, under the lineup's names.
    const std::vector<std::string> playlist = lines_of(test::read_file(folder / test::utf8_path("M3U直播源_频道清单_已检测.m3u")));
    // One header line, then two lines per listed source: its #EXTINF line and its address.
    ASSERT_EQ(playlist.size(), 1 + 2 * listed.size());
    for (size_t i = 0; i < listed.size(); ++i) {
        const Listed& l = listed[i];
        EXPECT_EQ(playlist[1 + 2 * i], "#EXTINF:-1 tvg-name=\"" + l.channel + "\" group-title=\"" + l.group + "\"," + l.channel);
        EXPECT_EQ(playlist[2 + 2 * i], l.address);
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace strevo
