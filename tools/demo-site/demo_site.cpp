#include "demo_site.h"

#include "certificate.h"
#include "growing_pool.h"
#include "long_backlog.h"
#include "media.h"
#include "pacing.h"
#include "serve_on_thread.h"

namespace strevo::demo {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* error_page = "<html><body><h1>404 Not Found</h1></body></html>\n";
constexpr const char* busy_page = "<html><body><h1>503 Service Unavailable</h1></body></html>\n";
// What a server whose channel is off the air answers a player with: a web page, with 200.
constexpr const char* off_air_page =
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>节目暂停</title></head>\n"
    "<body><p>该频道暂停播出，请稍后再试。</p></body></html>\n";
constexpr const char* playlist_type = "application/vnd.apple.mpegurl";
// The signature of an expired link, as a CDN puts it after each segment's address.
constexpr std::string_view expired_token = "?expires=1700000000&sign=5d41402abc4b2a76";

// The program probes up to 32 streams at once, and a player or two may be playing: every
// one of them holds a worker while its answer lasts (a slow one sleeps in it).
constexpr size_t stream_workers = 40;

// Slow streams answer after 0.3 to 0.9 s; playlists after at most 0.6 s, since the
// program gives a playlist one second per phase and must still find it alive while many
// other probes run.
std::chrono::milliseconds slow_answer_delay(int id, bool playlist) {
    const int spread = playlist ? 300 : 600;
    return std::chrono::milliseconds(300 + (id * 97) % (spread + 1));
}

void not_found(httplib::Response& response) {
    response.status = 404;
    response.set_content(error_page, "text/html");
}

// One of the relay's places, held for as long as this lives, when one was free.
class RelayPlace {
  public:
    explicit RelayPlace(std::atomic<int>& in_service) : in_service_(in_service) {
        int now = in_service_.load();
        while (now < relay_places && !in_service_.compare_exchange_weak(now, now + 1)) {
        }
        held_ = now < relay_places;
    }
    ~RelayPlace() {
        if (held_) --in_service_;
    }
    RelayPlace(const RelayPlace&) = delete;
    RelayPlace& operator=(const RelayPlace&) = delete;
    explicit operator bool() const { return held_; }

  private:
    std::atomic<int>& in_service_;
    bool held_ = false;
};

// Each answer goes out as soon as it is written, as from a web server out there: held back
// until the client acknowledges what went before (after its 40 ms delay on Linux), a page
// took four times as long to arrive (58 ms instead of 14). Set before the server binds: its
// connections take the setting from the listening socket. Its workers, as many as httplib
// gives a server, start as they are needed.
template <typename Server, typename... Arguments>
std::unique_ptr<httplib::Server> new_server(Arguments&&... arguments) {
    auto server = std::make_unique<Server>(std::forward<Arguments>(arguments)...);
    server->set_tcp_nodelay(true);
    server->new_task_queue = [] { return new GrowingPool(CPPHTTPLIB_THREAD_POOL_COUNT); };
    return server;
}

}  // namespace

DemoSite::DemoSite() = default;

DemoSite::~DemoSite() { stop(); }

bool DemoSite::start(const SiteOptions& options) {
    bind_ = options.bind;
    started_ = Clock::now();
    stopping_ = false;
    const Certificate certificate = make_self_signed_certificate();
    if (!certificate.key) return false;
    site_ = new_server<httplib::SSLServer>(certificate.certificate.get(), certificate.key.get());

    const bool lifelike = options.lifelike || !options.benchmark_keyword.empty();
    relay_answer_time_ = options.relay_answer_time;
    page_answer_time_ = options.page_answer_time;
    if (!start_stream_servers(options.stream_port, lifelike)) return false;
    entries_ = demo_entries(hosts_, options.lifelike);
    benchmark_keyword_ = options.benchmark_keyword;
    benchmark_entries_.clear();
    if (!benchmark_keyword_.empty()) {
        for (const BenchmarkSet set : benchmark_sets) {
            benchmark_entries_[set] = probe_benchmark_entries(
                hosts_, benchmark_set_keyword(benchmark_keyword_, set), set);
        }
    }
    add_site_routes();

    port_ = bind_with_long_backlog(*site_, bind_, options.port);
    if (port_ <= 0) return false;
    run(*site_);
    for (const auto& server : stream_servers_) run(*server);
    return true;
}

bool DemoSite::start_stream_servers(int port, bool lifelike) {
    httplib::Server* first = add_stream_server();
    hosts_.port = bind_with_long_backlog(*first, "127.0.0.1", port);
    if (hosts_.port <= 0) return false;
    // IPv6 streams share the port; without IPv6 on loopback they are simply dead.
    serves_ipv6_ = bind_with_long_backlog(*add_stream_server(), "::1", hosts_.port) > 0;
    if (!serves_ipv6_) stream_servers_.pop_back();
    if (!lifelike) return true;

    for (const char* host : {"127.0.0.2", "127.0.0.3", "127.0.0.4"}) {
        if (bind_with_long_backlog(*add_stream_server(), host, hosts_.port) <= 0) return false;
    }
    const std::span<const char* const> hosts =
        std::span(lifelike_hosts).first(serves_ipv6_ ? std::size(lifelike_hosts) : 4);
    hosts_.silent_port = silent_.start(hosts);
    hosts_.refused_port = refusing_.reserve(hosts);
    hosts_.relay_port = start_relay();
    const char* const silent_hosts[] = {silent_host};
    hosts_.silent_host_port = silent_host_.start(silent_hosts);
    return hosts_.silent_port > 0 && hosts_.refused_port > 0 && hosts_.relay_port > 0 &&
           hosts_.silent_host_port > 0;
}

httplib::Server* DemoSite::add_stream_server() {
    auto& server = stream_servers_.emplace_back(new_server<httplib::Server>());
    server->new_task_queue = [] { return new GrowingPool(stream_workers); };
    add_stream_routes(*server);
    return server.get();
}

// The relay's port, or 0. Its workers are as many as the other servers': a request beyond
// its places must still be turned away at once, not wait for a worker.
int DemoSite::start_relay() {
    auto& server = stream_servers_.emplace_back(new_server<httplib::Server>());
    server->new_task_queue = [] { return new GrowingPool(stream_workers); };
    add_relay_routes(*server);
    return std::max(0, bind_with_long_backlog(*server, relay_host, 0));
}

void DemoSite::run(httplib::Server& server) { threads_.push_back(serve_on_thread(server)); }

void DemoSite::stop() {
    // Endless streams and slow answers look at this to end their worker's task.
    stopping_ = true;
    if (site_) site_->stop();
    for (const auto& server : stream_servers_) server->stop();
    for (auto& thread : threads_) thread.join();
    threads_.clear();
    silent_.stop();
    silent_host_.stop();
}

std::string DemoSite::base() const {
    const std::string host = bind_.find(':') != std::string::npos ? "[" + bind_ + "]" : bind_;
    return "https://" + host + ":" + std::to_string(port_);
}

const std::vector<DemoEntry>& DemoSite::benchmark_entries(BenchmarkSet set) const {
    static const std::vector<DemoEntry> none;
    const auto found = benchmark_entries_.find(set);
    return found == benchmark_entries_.end() ? none : found->second;
}

const std::vector<DemoEntry>* DemoSite::benchmark_set_of(const std::string& keyword) const {
    if (benchmark_keyword_.empty()) return nullptr;
    for (const auto& [set, entries] : benchmark_entries_) {
        if (keyword == benchmark_set_keyword(benchmark_keyword_, set)) return &entries;
    }
    // Each channel of the lineup set is searched by its own name.
    const std::string lineup = benchmark_set_keyword(benchmark_keyword_, BenchmarkSet::lineup);
    if (keyword.starts_with(lineup + "-")) return &benchmark_entries_.at(BenchmarkSet::lineup);
    return nullptr;
}

std::map<std::string, int> DemoSite::stream_hits() const {
    std::lock_guard lock(hits_mutex_);
    return hits_;
}

void DemoSite::count_hit(const std::string& path) {
    std::lock_guard lock(hits_mutex_);
    ++hits_[path];
}

bool DemoSite::pause(Clock::duration how_long) const {
    const auto until = Clock::now() + how_long;
    while (!stopping_) {
        const auto left = until - Clock::now();
        if (left <= Clock::duration::zero()) return true;
        std::this_thread::sleep_for(std::min<Clock::duration>(left, 50ms));
    }
    return false;
}

// The live playlist's window moves on one segment for every segment's length of wall-clock
// time since the site started, as a channel on air does.
std::int64_t DemoSite::live_sequence() const {
    return (Clock::now() - started_) / segment_length;
}

void DemoSite::add_site_routes() {
    site_->Get("/iptvsearch/", [this](const httplib::Request& request, httplib::Response& response) {
        const std::string keyword = request.get_param_value("s");
        const int page = std::atoi(request.get_param_value("page").c_str());
        if (!pause(page_answer_time_)) return;
        const std::vector<DemoEntry>* benchmark = benchmark_set_of(keyword);
        const auto matches = find_entries(benchmark != nullptr ? *benchmark : entries_, keyword);
        response.set_content(result_page_html(matches, page, keyword), "text/html; charset=utf-8");
    });
    site_->Get("/", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content("<html><body><h1>Strevo demo search site</h1><p>" +
                                 std::to_string(entries_.size()) +
                                 " sources. Try /iptvsearch/?page=1&amp;s=CCTV</p></body></html>",
                             "text/html; charset=utf-8");
    });
}

// Counted when asked for: an endless stream's answer only ends when its client goes.
void DemoSite::count_hits(httplib::Server& server) {
    server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
        count_hit(request.path);
        return httplib::Server::HandlerResponse::Unhandled;
    });
}

void DemoSite::add_stream_routes(httplib::Server& server) {
    count_hits(server);
    add_media_routes(server, "", false);
    add_media_routes(server, std::string(slow_prefix), true);
}

// The relay carries live playlists and their segments, which players fetch one request at a
// time; every request, of a prober or of a player, takes one of its places while it is served.
void DemoSite::add_relay_routes(httplib::Server& server) {
    count_hits(server);
    server.Get(R"(/live/(\d+)/index\.m3u8)",
               [this](const httplib::Request&, httplib::Response& response) {
                   serve_relayed(response, [&] {
                       response.set_content(live_playlist(live_sequence()), playlist_type);
                   });
               });
    server.Get(R"(/live/(\d+)/(\d+)\.ts)", [this](const httplib::Request& request,
                                                  httplib::Response& response) {
        serve_relayed(response, [&] {
            response.set_content(
                ts_segment(live_playlist_programme, std::atoll(request.matches[2].str().c_str())),
                "video/mp2t");
        });
    });
}

// A request beyond the relay's places is turned away at once, as a relay out there does
// when all its places are taken.
void DemoSite::serve_relayed(httplib::Response& response, const std::function<void()>& answer) {
    const RelayPlace place(relay_in_service_);
    if (!place) {
        response.status = 503;
        response.set_content(busy_page, "text/html");
        return;
    }
    if (pause(relay_answer_time_)) answer();
}

// A slow stream pauses before any answer; false when the site stops meanwhile.
bool DemoSite::wait_if_slow(const httplib::Request& request, bool slow, bool playlist) const {
    const int id = std::atoi(request.matches[1].str().c_str());
    return !slow || pause(slow_answer_delay(id, playlist));
}

void DemoSite::add_media_routes(httplib::Server& server, const std::string& prefix, bool slow) {
    server.Get(prefix + R"(/live/(\d+)/index\.m3u8)",
               [this, slow](const httplib::Request& request, httplib::Response& response) {
                   if (!wait_if_slow(request, slow, true)) return;
                   response.set_content(live_playlist(live_sequence()), playlist_type);
               });
    server.Get(prefix + R"(/live/(\d+)/(\d+)\.ts)",
               [this, slow](const httplib::Request& request, httplib::Response& response) {
                   if (!wait_if_slow(request, slow, true)) return;
                   response.set_content(ts_segment(live_playlist_programme,
                                                   std::atoll(request.matches[2].str().c_str())),
                                        "video/mp2t");
               });
    server.Get(prefix + R"(/bad/(\d+)/index\.m3u8)",
               [this, slow](const httplib::Request& request, httplib::Response& response) {
                   if (wait_if_slow(request, slow, true)) not_found(response);
               });
    server.Get(prefix + R"(/flv/(\d+)\.flv)",
               [this, slow](const httplib::Request& request, httplib::Response& response) {
                   if (!wait_if_slow(request, slow, false)) return;
                   serve_endless(response, "video/x-flv", &flv_piece);
               });
    server.Get(prefix + R"(/gone/(\d+)\.flv)",
               [this, slow](const httplib::Request& request, httplib::Response& response) {
                   if (wait_if_slow(request, slow, false)) not_found(response);
               });
    server.Get(prefix + R"(/ts/(\d+))",
               [this, slow](const httplib::Request& request, httplib::Response& response) {
                   if (!wait_if_slow(request, slow, false)) return;
                   serve_endless(response, "video/mp2t", [](std::int64_t sequence) {
                       return ts_segment(endless_programme, sequence);
                   });
               });
    add_master_routes(server, prefix + "/multi", slow, false);
    add_master_routes(server, prefix + "/overloaded", slow, true);
    // A playlist that plays nothing: its segments' signed links have expired.
    server.Get(prefix + R"(/expired/(\d+)/index\.m3u8)",
               [this, slow](const httplib::Request& request, httplib::Response& response) {
                   if (!wait_if_slow(request, slow, true)) return;
                   response.set_content(live_playlist(live_sequence(), expired_token),
                                        playlist_type);
               });
    server.Get(prefix + R"(/expired/(\d+)/(\d+)\.ts)",
               [this, slow](const httplib::Request& request, httplib::Response& response) {
                   if (wait_if_slow(request, slow, true)) not_found(response);
               });
    // Flash video whose server answers with a web page, to HEAD as to GET.
    server.Get(prefix + R"(/offline/(\d+)\.flv)",
               [this, slow](const httplib::Request& request, httplib::Response& response) {
                   if (wait_if_slow(request, slow, false)) {
                       response.set_content(off_air_page, "text/html; charset=utf-8");
                   }
               });
}

// A master playlist at `path`/N/master.m3u8 and its three live playlists; an overloaded
// server's segments trickle.
void DemoSite::add_master_routes(httplib::Server& server, const std::string& path, bool slow,
                                 bool overloaded) {
    server.Get(path + R"(/(\d+)/master\.m3u8)",
               [this, slow](const httplib::Request& request, httplib::Response& response) {
                   if (wait_if_slow(request, slow, true)) {
                       response.set_content(master_playlist(), playlist_type);
                   }
               });
    server.Get(path + R"(/(\d+)/(\w+)/index\.m3u8)",
               [this, slow](const httplib::Request& request, httplib::Response& response) {
                   if (!wait_if_slow(request, slow, true)) return;
                   if (!programme_named(request.matches[2].str())) return not_found(response);
                   response.set_content(live_playlist(live_sequence()), playlist_type);
               });
    server.Get(
        path + R"(/(\d+)/(\w+)/(\d+)\.ts)",
        [this, slow, overloaded](const httplib::Request& request, httplib::Response& response) {
            if (!wait_if_slow(request, slow, true)) return;
            const std::optional<Programme> programme = programme_named(request.matches[2].str());
            if (!programme) return not_found(response);
            std::string segment =
                ts_segment(*programme, std::atoll(request.matches[3].str().c_str()));
            if (overloaded) {
                serve_trickled(response, std::move(segment), trickled_rate(*programme));
            } else {
                response.set_content(segment, "video/mp2t");
            }
        });
}

// The whole length is announced at once; the bytes follow as trickled_bytes_due lets them.
void DemoSite::serve_trickled(httplib::Response& response, std::string body,
                              std::int64_t bytes_per_second) {
    const auto started = Clock::now();
    auto bytes = std::make_shared<const std::string>(std::move(body));
    response.set_content_provider(
        bytes->size(), "video/mp2t",
        [this, bytes, started, bytes_per_second](size_t offset, size_t, httplib::DataSink& sink) {
            const auto due = [&] {
                const std::int64_t sent =
                    trickled_bytes_due(Clock::now() - started, bytes_per_second);
                return std::min(static_cast<size_t>(sent), bytes->size());
            };
            while (due() <= offset) {
                const auto step = trickle_step - (Clock::now() - started) % trickle_step;
                if (!sink.is_writable() || !pause(step)) return false;
            }
            return sink.write(bytes->data() + offset, due() - offset);
        });
}

// A stream on air never ends: its pieces follow one another for as long as the client
// reads, and stop when it goes or the site stops.
void DemoSite::serve_endless(httplib::Response& response, const char* type,
                             std::function<std::string(std::int64_t)> piece) {
    const auto opened = Clock::now();
    response.set_chunked_content_provider(
        type, [this, piece = std::move(piece), opened, next = std::int64_t{0}](
                  size_t, httplib::DataSink& sink) mutable {
            const auto due = opened + piece_due(next);
            while (Clock::now() < due) {
                const auto step = std::min<Clock::duration>(due - Clock::now(), 200ms);
                if (!sink.is_writable() || !pause(step)) return false;
            }
            if (stopping_) return false;
            const std::string bytes = piece(next++);
            return sink.write(bytes.data(), bytes.size());
        });
}

}  // namespace strevo::demo
