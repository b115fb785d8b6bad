// What the history's tests share: runs of one search against a site whose listing a test
// sets before each run, with stream addresses that keep their places across runs and play
// or fail as the test says.
#pragma once

#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run/run_fixture.h"
#include "run/run_search.h"
#include "support/fake_view.h"
#include "support/search_site.h"
#include "support/test_servers.h"

namespace strevo::test {

// Flash video at /s/N.flv: HEAD and GET answer 200, or 404 while N is set to fail.
class SwitchableStreams {
  public:
    SwitchableStreams() {
        server_.server().Get(R"(/s/(\d+)\.flv)", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            if (failing_.contains(std::stoi(request.matches[1]))) {
                response.status = 404;
                return;
            }
            response.set_content("FLV", "video/x-flv");
        });
        server_.start();
    }
    std::string at(int n) const { return server_.base() + "/s/" + std::to_string(n) + ".flv"; }
    void fail(std::set<int> failing) {
        std::lock_guard lock(mutex_);
        failing_ = std::move(failing);
    }

  private:
    std::mutex mutex_;
    std::set<int> failing_;
    HttpFixture server_;  // last: it stops before what its handler uses goes away
};

// The report's lines, each with its 用时 (the ninth field, or the one at `took_field` from
// 0, which varies) left out.
inline std::vector<std::string> report_lines(const std::string& report, size_t took_field = 8) {
    std::vector<std::string> lines;
    std::istringstream in(report.substr(3));  // after the byte-order mark
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> fields;
        std::istringstream cut(line);
        for (std::string field; std::getline(cut, field, ',');) fields.push_back(field);
        if (line.ends_with(',')) fields.emplace_back();
        if (fields.size() > took_field) {
            std::string& took = fields[took_field];
            if (!took.empty() && took.find_first_not_of("0123456789") == std::string::npos) took = "T";
        }
        std::string joined;
        for (size_t i = 0; i < fields.size(); ++i) joined += (i ? "," : "") + fields[i];
        lines.push_back(joined);
    }
    return lines;
}

class HistoryRuns : public RunFixture {
  protected:
    // One run of the search over these results (channel, stream number).
    RunOutcome run(const std::vector<std::pair<std::string, int>>& listing, bool history = true) {
        std::vector<SiteResult> results;
        for (const auto& [channel, n] : listing) results.push_back({channel, streams.at(n)});
        SearchSite site(std::move(results));
        view.statuses.clear();
        RunOptions with = options(site.base());
        with.history = {.on = history, .program_version = "test", .busy_timeout = busy_timeout};
        return run_search(view, with);
    }
    std::string report() const { return read("报告_CCTV_已检测.csv"); }
    std::filesystem::path history_file() const { return folder / "strevo-history.sqlite"; }

    SwitchableStreams streams;
    FakeView view;
    std::chrono::milliseconds busy_timeout{10'000};
};

}  // namespace strevo::test
