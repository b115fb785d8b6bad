/*
 * Serves test search pages and test streams over HttpFixture. SearchSite answers /iptvsearch/ from
 * one fixed list, or from a list chosen by the "s" keyword. StreamServer counts each request by
 * path in a pre-routing hook before its route answers. Both add their routes before starting the
 * fixture.
 */
#include "support/search_site.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "growing_pool.h"

namespace strevo::test {
namespace {

// Page p shows results (p-1)*30 up to p*30, cut at the list's end. With 70 results, page 3 shows
// 61 to 70, and page 4 shows none yet still says "About 70 results".
constexpr size_t per_page = 30;
// Enough workers that every probe of a run is answered at once, as the relay needs to be
// able to turn the surplus away.
constexpr size_t workers = 40;

}  // namespace

std::string result_markup(const SiteResult& r) {
    // The date is followed by a fixed " 08:00 ", 35 spaces and a bullet entity before the
    // resolution.
    return "<div style=\"float: left;\"  >" + r.name + "</div><img onclick=copyto(\"" + r.address + "\")><i>" +
           r.time + " 08:00 " + std::string(35, ' ') + "&#8226;" + r.resolution + " </i>\n";
}

SearchSite::SearchSite(std::vector<SiteResult> results) : results_(std::move(results)) { serve(); }

SearchSite::SearchSite(ByKeyword by_keyword) : by_keyword_(std::move(by_keyword.results)), keyed_(true) {
    serve();
}

void SearchSite::serve() {
    server_.server().Get("/iptvsearch/", [this](const httplib::Request& request, httplib::Response& response) {
        ++page_requests_;
        static const std::vector<SiteResult> none;
        const auto keyed = by_keyword_.find(request.get_param_value("s"));
        // In keyed mode an unknown keyword gets the shared empty list, so its page reads "About 0
        // results".
        const std::vector<SiteResult>& results = !keyed_ ? results_ : keyed == by_keyword_.end() ? none : keyed->second;
        // A missing or non-numeric page gives atoi 0, and a negative one is below 1; both are
        // raised to page 1.
        const size_t page = static_cast<size_t>(std::max(1, std::atoi(request.get_param_value("page").c_str())));
        std::string html = "<p>About " + std::to_string(results.size()) + " results</p>\n";
        for (size_t i = (page - 1) * per_page; i < std::min(results.size(), page * per_page); ++i)
            html += result_markup(results[i]);
        response.set_content(html, "text/html; charset=utf-8");
    });
    server_.start();
}

StreamServer::StreamServer() {
    auto& s = server_.server();
    s.new_task_queue = [] { return new demo::GrowingPool(workers); };
    s.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
        count(request.path);
        // Returning Unhandled lets routing go on, so every request is counted, including paths no
        // route matches.
        return httplib::Server::HandlerResponse::Unhandled;
    });
    const auto playlist = [](httplib::Response& res) { res.set_content("#EXTM3U\n", "audio/mpegurl"); };
    s.Get(R"(/live/\d+\.m3u8)", [playlist](const auto&, auto& res) { playlist(res); });
    s.Get(R"(/slow/\d+\.m3u8)", [playlist](const auto&, auto& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        playlist(res);
    });
    s.Get(R"(/bad/\d+\.m3u8)", [](const auto&, auto& res) { res.set_content("<html>gone</html>", "text/html"); });
    s.Get(R"(/flv/\d+\.flv)", [](const auto&, auto& res) { res.set_content("FLV", "video/x-flv"); });
    s.Get(R"(/gone/\d+\.flv)", [](const auto&, auto& res) { res.status = 404; });
    s.Get(R"(/ts/\d+)", [](const auto&, auto& res) { res.set_content("GGGG", "video/mp2t"); });
    s.Get(R"(/relay/\d+\.m3u8)", [this, playlist](const auto&, auto& res) {
        // The count is raised before it is checked. A fourth client at once sees 4, takes its
        // place back and gets 503, while the first three are served.
        if (++relay_clients_ > 3) {
            --relay_clients_;
            ++relay_refusals_;
            res.status = 503;
            return;
        }
        // The pause keeps each relay client in place long enough for concurrent probes to overlap.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        playlist(res);
        --relay_clients_;
    });
    server_.start();
}

std::map<std::string, int> StreamServer::hits() const {
    // Returns a copy taken under the lock, so callers read it while handlers keep counting.
    std::lock_guard lock(mutex_);
    return hits_;
}

void StreamServer::forget_hits() {
    std::lock_guard lock(mutex_);
    hits_.clear();
}

void StreamServer::count(const std::string& path) {
    std::lock_guard lock(mutex_);
    ++hits_[path];
}

}  // namespace strevo::test
