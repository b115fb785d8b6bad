#include "demo_site.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "demo_site/picture_size.h"
#include "media.h"
#include "pacing.h"
#include "search/stream_probe.h"
#include "support/demo_streams.h"
#include "support/sockets.h"

namespace strevo {
namespace {

using namespace std::chrono_literals;

// Probes the addresses as the program does when it runs ahead: all started at once, the
// network engine running as many as its limits allow, as many to one host and port as it
// takes. The site's threads share this process with the probes (and, under Wine, with Wine's
// slower scheduling): a playlist gets one and a half seconds a phase, not one, so what is
// tested is each kind's verdict, not how late the site's own threads answer under the load.
// A HEAD check or a plain open gets as long as a playlist's two phases: every live address
// answers well within that (the slowest after 0.9 s), and the silent ones are judged dead
// whether they were waited for three seconds or the program's ten.
std::vector<bool> probe_many_at_once(const std::vector<std::string>& addresses) {
    TransferEngine engine;
    std::vector<std::unique_ptr<StreamProbe>> probes;
    std::vector<std::optional<bool>> verdicts(addresses.size());
    const ProbeLimits limits{.playlist_phase = std::chrono::milliseconds(1'500),
                             .connect = std::chrono::milliseconds(1'500),
                             .whole = std::chrono::seconds(3)};
    for (size_t i = 0; i < addresses.size(); ++i) {
        probes.push_back(std::make_unique<StreamProbe>(engine, addresses[i], limits));
        probes.back()->start([&verdicts, i](const ProbeVerdict& verdict) { verdicts[i] = verdict.alive; });
    }
    wait_until([&] { return std::all_of(verdicts.begin(), verdicts.end(), [](const auto& v) { return v.has_value(); }); });
    std::vector<bool> alive;
    for (const auto& verdict : verdicts) alive.push_back(verdict.value_or(false));
    return alive;
}

// What a lifelike address is, by where it points.
std::string kind_of(const std::string& address, const demo::DemoSite& site) {
    const demo::StreamHosts& hosts = site.stream_hosts();
    const int port = test::port_in(address);
    if (port == hosts.relay_port) return "relay";
    if (port == hosts.silent_host_port) return "silent host";
    if (port == hosts.silent_port) return "silent";
    if (port == hosts.refused_port) return "refused";
    if (address.find("/slow/") != std::string::npos) return "slow";
    if (!test::demo_stream_alive(address, site)) return "other dead";
    switch (test::demo_stream_media(address).outcome) {
        case test::DemoMedia::plays:
            break;
        case test::DemoMedia::http_404:
            return "expired segments";
        case test::DemoMedia::not_media:
            return "web page";
        case test::DemoMedia::below_bit_rate:
            return "trickled segments";
    }
    return address.find("master.m3u8") != std::string::npos ? "master" : "live";
}

std::map<std::string, int> kinds_in(const std::vector<const demo::DemoEntry*>& entries,
                                    const demo::DemoSite& site) {
    std::map<std::string, int> kinds;
    for (const auto* entry : entries) ++kinds[kind_of(entry->address, site)];
    return kinds;
}

std::vector<const demo::DemoEntry*> all_of(const std::vector<demo::DemoEntry>& entries) {
    std::vector<const demo::DemoEntry*> all;
    for (const auto& entry : entries) all.push_back(&entry);
    return all;
}

TEST(LifelikeStreams, TheBenchmarkSetsHoldTheirKinds) {
    demo::DemoSite site;
    ASSERT_TRUE(site.start({.port = 0, .benchmark_keyword = "bench"}));
    const struct {
        demo::BenchmarkSet set;
        std::map<std::string, int> kinds;
    } cases[] = {
        {demo::BenchmarkSet::spread, {{"live", 20}, {"refused", 10}, {"silent", 20}, {"slow", 10}}},
        {demo::BenchmarkSet::silent_host,
         {{"live", 20}, {"refused", 10}, {"silent host", 20}, {"slow", 10}}},
        {demo::BenchmarkSet::relay, {{"live", 4}, {"refused", 4}, {"relay", 12}, {"slow", 4}}},
        {demo::BenchmarkSet::lineup, {{"live", 90}, {"refused", 30}, {"silent", 1}, {"slow", 30}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kinds_in(all_of(site.benchmark_entries(c.set)), site), c.kinds)
            << demo::benchmark_set_keyword("bench", c.set);
    }
}

TEST(LifelikeStreams, ProbedManyAtOnceTheyGetTheVerdictsOfTheirKinds) {
    // Every kind, spread over four hosts, and the relay's channels, probed under full load:
    // the slow ones must still answer, and the relay must serve every channel once it has a
    // place free.
    demo::DemoSite site;
    ASSERT_TRUE(site.start({.port = 0, .benchmark_keyword = "bench"}));
    std::vector<std::string> addresses;
    for (const demo::BenchmarkSet set : {demo::BenchmarkSet::spread, demo::BenchmarkSet::relay}) {
        for (const auto& entry : site.benchmark_entries(set)) addresses.push_back(entry.address);
    }
    // And the addresses whose media tell more: the probe lets them all through.
    for (const auto& entry : site.entries()) {
        const std::string kind = kind_of(entry.address, site);
        if (kind != "live" && kind != "other dead") addresses.push_back(entry.address);
    }
    const std::vector<bool> verdicts = probe_many_at_once(addresses);
    for (size_t i = 0; i < addresses.size(); ++i) {
        EXPECT_EQ(verdicts[i], test::demo_stream_alive(addresses[i], site)) << addresses[i];
    }
}

TEST(LifelikeStreams,
     TheSiteListsEveryKindForCctvAndSatelliteStationsAndEachBenchmarkSetForItsKeyword) {
    demo::DemoSite site;
    ASSERT_TRUE(site.start({.port = 0, .lifelike = true, .benchmark_keyword = "bench"}));
    for (const char* keyword : {"CCTV", "卫视"}) {
        const std::map<std::string, int> seen =
            kinds_in(demo::find_entries(site.entries(), keyword), site);
        for (const char* kind :
             {"live", "slow", "silent", "refused", "other dead", "relay", "silent host", "master",
              "expired segments", "web page", "trickled segments"}) {
            EXPECT_GT(seen.count(kind), 0u) << keyword << ": " << kind;
        }
    }

    httplib::SSLClient client("127.0.0.1", site.port());
    client.enable_server_certificate_verification(false);
    for (const demo::BenchmarkSet set : demo::benchmark_sets) {
        const std::string keyword = demo::benchmark_set_keyword("bench", set);
        const auto page = client.Get(("/iptvsearch/?page=1&s=" + keyword).c_str());
        ASSERT_TRUE(page) << keyword;
        const auto& entries = site.benchmark_entries(set);
        EXPECT_NE(page->body.find("About " + std::to_string(entries.size()) + " results"),
                  std::string::npos)
            << keyword;
        EXPECT_NE(page->body.find(entries.front().address), std::string::npos) << keyword;
    }
}

TEST(LifelikeStreams, EachChannelOfTheLineupSetIsFoundByItsNameWithThoseWhoseNameItBegins) {
    demo::DemoSite site;
    ASSERT_TRUE(site.start({.port = 0, .benchmark_keyword = "bench"}));
    httplib::SSLClient client("127.0.0.1", site.port());
    client.enable_server_certificate_verification(false);
    // Channel 1 has a sixth source; a search for it finds channels 10 to 19 too.
    const struct {
        const char* keyword;
        int results;
    } cases[] = {{"bench-lineup-1", 6 + 10 * 5}, {"bench-lineup-3", 2 * 5}, {"bench-lineup-30", 5}, {"bench-lineup-31", 0}};
    for (const auto& c : cases) {
        const auto page = client.Get((std::string("/iptvsearch/?page=1&s=") + c.keyword).c_str());
        ASSERT_TRUE(page) << c.keyword;
        const std::string expected =
            c.results > 0 ? "About " + std::to_string(c.results) + " results" : "did not match";
        EXPECT_NE(page->body.find(expected), std::string::npos) << c.keyword;
    }
}

// Reads up to `limit` bytes of the answer to a GET.
std::string first_bytes(const std::string& address, size_t limit) {
    const size_t path = address.find('/', address.find("://") + 3);
    httplib::Client client(address.substr(0, path));
    client.set_read_timeout(5, 0);
    std::string body;
    client.Get(address.substr(path).c_str(), [&](const char* data, size_t size) {
        body.append(data, size);
        return body.size() < limit;
    });
    return body;
}

// Each address is read on a thread of its own: the slow host's answers take up to 0.9 s.
TEST(LiveStreams, PlayTheMediaTheirAddressesPromise) {
    demo::DemoSite site;
    ASSERT_TRUE(site.start({.port = 0, .lifelike = true}));
    const std::string v4 = site.stream_hosts().ipv4_base();
    const std::string slow =
        "http://127.0.0.2:" + std::to_string(site.stream_hosts().port) + "/slow";
    std::vector<std::future<void>> reads;

    for (const std::string& playlist : {v4 + "/live/3/index.m3u8", slow + "/live/4/index.m3u8"}) {
        reads.push_back(std::async(std::launch::async, [playlist] {
            const std::string text = first_bytes(playlist, 1 << 20);
            EXPECT_TRUE(text.starts_with("#EXTM3U\n")) << playlist;
            const size_t segment_end = text.find(".ts\n");
            ASSERT_NE(segment_end, std::string::npos) << text;
            const size_t segment_start = text.rfind('\n', segment_end) + 1;
            const std::string segment_address =
                playlist.substr(0, playlist.rfind('/') + 1) +
                text.substr(segment_start, segment_end + 3 - segment_start);
            const std::string segment = first_bytes(segment_address, 1 << 20);
            EXPECT_GT(segment.size(), 0u) << segment_address;
            EXPECT_EQ(segment.size() % 188, 0u) << segment_address;
            EXPECT_EQ(segment[0], '\x47') << segment_address;
        }));
    }

    for (const std::string& flv : {v4 + "/flv/5.flv", slow + "/flv/6.flv"}) {
        reads.push_back(std::async(std::launch::async, [flv] {
            const size_t path = flv.find('/', 7);
            httplib::Client client(flv.substr(0, path));
            client.set_read_timeout(5, 0);
            const auto head = client.Head(flv.substr(path).c_str());
            ASSERT_TRUE(head) << flv;
            EXPECT_EQ(head->status, 200) << flv;
            EXPECT_TRUE(first_bytes(flv, 4096).starts_with("FLV\x01")) << flv;
        }));
    }

    // More than one whole programme, so the stream has started over at least once.
    size_t programme = 0;
    for (int s = 0; s < demo::media_segments; ++s) {
        programme += demo::ts_segment(demo::endless_programme, s).size();
    }
    const std::string ts = first_bytes(v4 + "/ts/7", programme + 10 * 188);
    for (auto& read : reads) read.get();
    ASSERT_GE(ts.size(), programme + 10 * 188);
    for (size_t at = 0; at + 188 <= ts.size(); at += 188) ASSERT_EQ(ts[at], '\x47') << at;
}

// An answer as a look at the media reads it: its status and type, and at most `limit`
// bytes of its body, with the time from the request to the last of them.
struct Read {
    int status = 0;
    std::string type;
    std::string body;
    std::chrono::steady_clock::duration took{};
};

Read read_at_most(const std::string& address, size_t limit) {
    const size_t path = address.find('/', address.find("://") + 3);
    httplib::Client client(address.substr(0, path));
    client.set_read_timeout(10, 0);
    Read read;
    const auto started = std::chrono::steady_clock::now();
    client.Get(
        address.substr(path).c_str(),
        [&](const httplib::Response& response) {
            read.status = response.status;
            read.type = response.get_header_value("Content-Type");
            return true;
        },
        [&](const char* data, size_t size) {
            read.body.append(data, std::min(size, limit - read.body.size()));
            return read.body.size() < limit;
        });
    read.took = std::chrono::steady_clock::now() - started;
    return read;
}

// `uri` of a playlist at `playlist`, a relative one taken beside it.
std::string beside(const std::string& playlist, const std::string& uri) {
    return uri.find("://") != std::string::npos ? uri
                                                : playlist.substr(0, playlist.rfind('/') + 1) + uri;
}

struct Variant {
    std::int64_t bandwidth = 0;
    std::string resolution;
    std::string uri;
};

std::vector<Variant> variants_in(const std::string& master) {
    std::vector<Variant> variants;
    std::istringstream lines(master);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("#EXT-X-STREAM-INF:")) continue;
        Variant variant;
        const size_t bandwidth = line.find("BANDWIDTH=");
        const size_t resolution = line.find("RESOLUTION=");
        if (bandwidth != std::string::npos) variant.bandwidth = std::atoll(&line[bandwidth + 10]);
        if (resolution != std::string::npos) {
            variant.resolution =
                line.substr(resolution + 11, line.find(',', resolution) - (resolution + 11));
        }
        std::getline(lines, variant.uri);
        variants.push_back(variant);
    }
    return variants;
}

// Where a look at the media reads: for a master playlist the variant of the highest
// BANDWIDTH, for a playlist its segment third from the end (the first of fewer), for
// anything else the address itself.
std::string media_address(const std::string& address) {
    if (address.find(".m3u") == std::string::npos) return address;
    std::string playlist = address;
    std::string text = read_at_most(playlist, 1 << 20).body;
    const std::vector<Variant> variants = variants_in(text);
    if (!variants.empty()) {
        playlist = beside(playlist, std::ranges::max(variants, {}, &Variant::bandwidth).uri);
        text = read_at_most(playlist, 1 << 20).body;
    }
    std::vector<std::string> segments;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && !line.starts_with("#")) segments.push_back(line);
    }
    if (segments.empty()) return {};
    return beside(playlist, segments[segments.size() >= 3 ? segments.size() - 3 : 0]);
}

std::string picture_of(const std::string& media) {
    const auto size =
        media.starts_with("FLV") ? test::flv_picture_size(media) : test::ts_picture_size(media);
    return size ? std::to_string(size->shown.width) + "x" + std::to_string(size->shown.height)
                : "none";
}

std::string text_of(demo::Resolution picture) {
    return std::to_string(picture.width) + "x" + std::to_string(picture.height);
}

TEST(MasterPlaylist, ListsEachPictureAtItsRateWithSegmentsOfTheStatedSize) {
    demo::DemoSite site;
    ASSERT_TRUE(site.start({.port = 0}));
    const std::string master = site.stream_hosts().ipv4_base() + "/multi/3/master.m3u8";
    const Read read = read_at_most(master, 1 << 20);
    EXPECT_TRUE(read.body.starts_with("#EXTM3U\n")) << read.body;
    std::map<std::int64_t, std::string> stated;  // resolution by bandwidth
    for (const Variant& variant : variants_in(read.body)) {
        stated[variant.bandwidth] = variant.resolution;
        const std::string segment = media_address(beside(master, variant.uri));
        EXPECT_EQ(picture_of(read_at_most(segment, 64 * 1024).body), variant.resolution) << segment;
    }
    std::map<std::int64_t, std::string> pictures;
    for (const demo::Programme programme : demo::programmes) {
        pictures[demo::facts(programme).bandwidth] = text_of(demo::facts(programme).picture);
    }
    EXPECT_EQ(stated, pictures);
}

// One address of each kind the demo lists that the probe lets through, read as a look at
// the media reads it: each shows what the tests are told to expect of it.
TEST(MediaLook, FindsAtEachKindOfAddressWhatTheTestsExpect) {
    demo::DemoSite site;
    ASSERT_TRUE(site.start({.port = 0}));
    std::map<std::string, std::string> one_of_each;  // by the first folder of its path
    for (const auto& entry : site.entries()) {
        if (!test::demo_stream_alive(entry.address, site)) continue;
        const size_t path = entry.address.find('/', entry.address.find("://") + 3);
        one_of_each.emplace(entry.address.substr(path, entry.address.find('/', path + 1) - path),
                            entry.address);
    }
    EXPECT_EQ(one_of_each.size(), 7u) << "live, ts, flv, multi, expired, overloaded, offline";

    for (const auto& [kind, address] : one_of_each) {
        SCOPED_TRACE(address);
        const test::ExpectedMedia expected = test::demo_stream_media(address);
        const std::string media = media_address(address);
        switch (expected.outcome) {
            case test::DemoMedia::plays: {
                const Read read = read_at_most(media, 64 * 1024);
                EXPECT_EQ(read.status, 200);
                EXPECT_EQ(picture_of(read.body), text_of(expected.picture));
                break;
            }
            case test::DemoMedia::http_404:
                EXPECT_EQ(read_at_most(media, 64 * 1024).status, 404);
                break;
            case test::DemoMedia::not_media: {
                const Read read = read_at_most(media, 64 * 1024);
                EXPECT_EQ(read.status, 200);
                EXPECT_TRUE(read.type.starts_with("text/html")) << read.type;
                EXPECT_TRUE(read.body.starts_with("<!DOCTYPE html>")) << read.body;
                break;
            }
            case test::DemoMedia::below_bit_rate: {
                // Past the bytes of the first two steps, the third step's: not before it.
                const std::int64_t rate = expected.bandwidth / 8 / demo::trickle_share;
                const std::int64_t two_steps = demo::trickled_bytes_due(demo::trickle_step, rate);
                const Read read = read_at_most(media, static_cast<size_t>(two_steps) + 1);
                EXPECT_EQ(read.status, 200);
                EXPECT_EQ(picture_of(read.body), text_of(expected.picture));
                EXPECT_GE(read.took, 2 * demo::trickle_step);
                break;
            }
        }
    }
}

bool eventually(const std::function<bool()>& condition) {
    for (const auto until = std::chrono::steady_clock::now() + 5s;
         std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(10ms)) {
        if (condition()) return true;
    }
    return false;
}

// The answer to a GET of `path` from the server at `base`: status and body, 0 without one.
std::pair<int, std::string> get(const std::string& base, const std::string& path) {
    httplib::Client client(base);
    client.set_read_timeout(10, 0);
    const auto response = client.Get(path.c_str());
    return response ? std::pair(response->status, response->body) : std::pair(0, std::string());
}

TEST(Relay, ServesThreeRequestsAtOnceAndTurnsAnyMoreAwayAtOnceWith503) {
    demo::DemoSite site;
    // Answers that take long, so that its places are surely taken while the others ask.
    ASSERT_TRUE(site.start({.port = 0, .lifelike = true, .relay_answer_time = 1s}));
    const std::string relay = site.stream_hosts().relay_base();
    const auto playlist = [](int channel) {
        return "/live/" + std::to_string(1000 + channel) + "/index.m3u8";
    };
    std::vector<std::future<std::pair<int, std::string>>> served;
    for (int channel = 0; channel < demo::relay_places; ++channel) {
        served.push_back(
            std::async(std::launch::async, [&, channel] { return get(relay, playlist(channel)); }));
    }
    ASSERT_TRUE(eventually([&] { return site.relay_in_service() == demo::relay_places; }));

    // A player's segment request counts like a probe's playlist request.
    for (const std::string& path : {playlist(3), playlist(0), std::string("/live/1004/0.ts")}) {
        EXPECT_EQ(get(relay, path).first, 503) << path;
    }
    EXPECT_EQ(site.relay_in_service(), demo::relay_places) << "the others waited for a place";
    for (auto& answer : served) {
        const auto [status, body] = answer.get();
        EXPECT_EQ(status, 200);
        EXPECT_TRUE(body.starts_with("#EXTM3U")) << body;
    }
    EXPECT_EQ(site.relay_in_service(), 0);
    // A place given back is taken by the next request, which need not wait for its answer.
    auto again = std::async(std::launch::async, [&] { return get(relay, playlist(3)); });
    EXPECT_TRUE(eventually([&] { return site.relay_in_service() == 1; })) << "the places were not given back";
    site.stop();
}

TEST(SilentHost, HoldsAConnectionForEachOfItsAddressesWithoutAnswer) {
    demo::DemoSite site;
    ASSERT_TRUE(site.start({.port = 0, .lifelike = true}));
    const demo::StreamHosts& hosts = site.stream_hosts();
    std::vector<test::Socket> clients;
    for (const auto& entry : site.entries()) {
        if (!entry.address.starts_with(hosts.silent_host_base() + "/")) continue;
        const std::string path = entry.address.substr(hosts.silent_host_base().size());
        const test::Socket client = test::connect_to(demo::silent_host, hosts.silent_host_port);
        ASSERT_NE(client, test::no_socket) << entry.address;
        EXPECT_TRUE(test::send_all(client, "GET " + path + " HTTP/1.1\r\nHost: x\r\n\r\n"));
        clients.push_back(client);
    }
    EXPECT_EQ(clients.size(), static_cast<size_t>(demo::silent_host_addresses));
    std::this_thread::sleep_for(300ms);
    for (const test::Socket client : clients) {
        EXPECT_FALSE(test::readable_within(client, 0));  // neither an answer nor a close
        test::close_socket(client);
    }
}

bool held_becomes(const demo::SilentListener& listener, int count) {
    return eventually([&] { return listener.held() == count; });
}

TEST(SilentListener, HoldsConnectionsWithoutAnswerUntilTheClientGoes) {
    const char* hosts[] = {"127.0.0.2", "127.0.0.3"};
    demo::SilentListener listener;
    const int port = listener.start(hosts);
    ASSERT_GT(port, 0);
    const test::Socket first = test::connect_to("127.0.0.2", port);
    const test::Socket second = test::connect_to("127.0.0.3", port);
    ASSERT_NE(first, test::no_socket);
    ASSERT_NE(second, test::no_socket);
    ASSERT_TRUE(test::send_all(first, "HEAD /flv/1.flv HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_TRUE(held_becomes(listener, 2));
    EXPECT_FALSE(test::readable_within(first, 300));  // neither an answer nor a close

    test::close_socket(second);
    EXPECT_TRUE(held_becomes(listener, 1));  // a client that gives up is let go
    test::close_socket(first);
    EXPECT_TRUE(held_becomes(listener, 0));
}

TEST(DemoSite, StopsRightAfterItStarted) {
    for (int round = 0; round < 5; ++round) {
        // On a thread of its own, so that a site that never stops fails the test, not hangs it.
        auto stopped = std::make_shared<std::promise<bool>>();
        std::future<bool> started = stopped->get_future();
        std::thread([stopped] {
            bool ok = false;
            {
                demo::DemoSite site;
                ok = site.start({.port = 0, .lifelike = true});
            }
            stopped->set_value(ok);
        }).detach();
        ASSERT_EQ(started.wait_for(10s), std::future_status::ready) << "round " << round;
        EXPECT_TRUE(started.get());
    }
}

TEST(DemoSite, StopsWhilePlayersReadAndSlowAnswersWait) {
    demo::DemoSite site;
    ASSERT_TRUE(site.start({.port = 0, .lifelike = true}));
    const demo::StreamHosts& hosts = site.stream_hosts();
    const std::string slow = "http://127.0.0.2:" + std::to_string(hosts.port) + "/slow";
    std::vector<std::future<std::string>> clients;
    for (const std::string& address :
         {hosts.ipv4_base() + "/ts/1", hosts.ipv4_base() + "/flv/2.flv", slow + "/ts/3"}) {
        clients.push_back(std::async(std::launch::async, [address] {
            return first_bytes(address, std::string::npos);  // reads until the site ends it
        }));
    }
    const test::Socket silent = test::connect_to("127.0.0.3", hosts.silent_port);
    EXPECT_NE(silent, test::no_socket);
    ASSERT_TRUE(eventually([&] { return site.stream_hits().size() == 3; }));

    auto stopping = std::async(std::launch::async, [&] { site.stop(); });
    EXPECT_EQ(stopping.wait_for(10s), std::future_status::ready);
    for (auto& client : clients) EXPECT_EQ(client.wait_for(10s), std::future_status::ready);
    if (silent != test::no_socket) test::close_socket(silent);
}

}  // namespace
}  // namespace strevo
