// A search site and stream servers for tests, on loopback: result pages in the site's markup
// for a list of results, and streams that answer as their paths say.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "support/test_servers.h"

namespace strevo::test {

// One result as the site lists it. Texts are UTF-8, as the site serves them.
struct SiteResult {
    std::string name;
    std::string address;
    std::string time = "2026-12-10";
    std::string resolution = "1920x1080";
};

// The site's markup of one result.
std::string result_markup(const SiteResult& result);

// Result pages for the results, 30 a page under the sentence "About N results"; every page
// request counted.
class SearchSite {
  public:
    explicit SearchSite(std::vector<SiteResult> results);
    // Results for each keyword (UTF-8); any other keyword has none.
    struct ByKeyword {
        explicit ByKeyword(std::map<std::string, std::vector<SiteResult>> by_keyword) : results(std::move(by_keyword)) {}
        std::map<std::string, std::vector<SiteResult>> results;
    };
    explicit SearchSite(ByKeyword by_keyword);
    std::string base() const { return server_.base(); }
    int page_requests() const { return page_requests_; }

  private:
    void serve();

    std::vector<SiteResult> results_;
    std::map<std::string, std::vector<SiteResult>> by_keyword_;
    bool keyed_ = false;
    std::atomic<int> page_requests_{0};
    HttpFixture server_{true};  // last: it stops before what its handlers use goes away
};

// Streams that answer as their paths say, every request counted by path:
//   /live/N.m3u8  a playlist              /slow/N.m3u8  a playlist after 0.4 s
//   /bad/N.m3u8   an HTML page            /flv/N.flv    Flash video, HEAD 200
//   /gone/N.flv   404                     /ts/N         a plain stream
//   /relay/N.m3u8 a playlist from a relay that serves three clients at once and answers
//                 any more at once with 503
class StreamServer {
  public:
    StreamServer();
    std::string at(const std::string& path) const { return server_.base() + path; }
    std::map<std::string, int> hits() const;
    void forget_hits();
    // How many requests the relay answered with 503.
    int relay_refusals() const { return relay_refusals_; }

  private:
    void count(const std::string& path);

    mutable std::mutex mutex_;
    std::map<std::string, int> hits_;
    std::atomic<int> relay_clients_{0};
    std::atomic<int> relay_refusals_{0};
    HttpFixture server_;  // last: it stops before what its handlers use goes away
};

}  // namespace strevo::test
