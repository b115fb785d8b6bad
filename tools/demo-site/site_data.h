// The demo site's built-in data set and its pages, in the markup of a real IPTV search site.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace strevo::demo {

// One listed source. Texts are UTF-8, as the site serves them.
struct DemoEntry {
    std::string channel;
    std::string address;
    std::string verified;    // "2026-12-10 08:31:02"
    std::string resolution;  // empty: the site shows none
};

// Where the stream endpoints live: plain HTTP on loopback. The streams answer on `port` of
// 127.0.0.1 and [::1], and, for a lifelike mix, of 127.0.0.2 to 127.0.0.4 too, where
// `silent_port` accepts connections and never answers and nothing listens on `refused_port`.
// A lifelike mix also has two hosts of their own, each with many addresses on one port: a
// relay carrying live channels, and a silent host.
struct StreamHosts {
    int port = 0;
    int silent_port = 0;
    int refused_port = 0;
    int relay_port = 0;
    int silent_host_port = 0;
    std::string ipv4_base() const { return "http://127.0.0.1:" + std::to_string(port); }
    std::string ipv6_base() const { return "http://[::1]:" + std::to_string(port); }
    std::string relay_base() const;
    std::string silent_host_base() const;
};

// The loopback addresses of a lifelike mix, each reaching this machine.
inline constexpr const char* lifelike_hosts[] = {"127.0.0.1", "127.0.0.2", "127.0.0.3",
                                                 "127.0.0.4", "::1"};

// A relay: one host and port carrying live channels (playlists), as one out there
// restreams channels it fetches from elsewhere. It serves at most `relay_places` requests
// at once and answers any more at once with 503.
inline constexpr const char* relay_host = "127.0.0.5";
inline constexpr int relay_places = 3;
inline constexpr int relay_channels = 12;

// A silent host: addresses on one host and port that accept the connection and never
// answer, as a server whose streaming program has hung does.
inline constexpr const char* silent_host = "127.0.0.6";
inline constexpr int silent_host_addresses = 20;

// Streams under this path prefix answer only after a pause of 0.3 to 0.9 s.
inline constexpr std::string_view slow_prefix = "/slow";

// A few hundred entries: CCTV and 卫视 stations, each with addresses of every kind the
// probe knows (good and bad playlists, Flash video, plain streams, dead and rtsp ones),
// some listed twice, and every third station one that the probe lets through but whose
// media tell more (a master playlist, expired segments, a crowded server whose segments
// trickle, Flash video that is a web page). A lifelike mix adds, across the other loopback
// hosts, streams that answer slowly, that never answer, and that are refused, and the
// relay's channels and the silent host's addresses under the names of some stations, CCTV
// and 卫视 alike.
std::vector<DemoEntry> demo_entries(const StreamHosts& hosts, bool lifelike = false);

// The data sets for measuring a probed run, each of sources named after the keyword.
enum class BenchmarkSet {
    // 60 sources in the order live, silent, slow, live, silent, refused, repeated: 20 live,
    // 10 slow but live, 10 refused, 20 that accept the connection and never answer. Spread
    // over 127.0.0.1 to 127.0.0.4, at most 5 of a kind on one host and port.
    spread,
    // The same 60, but the 20 that never answer all on the silent host.
    silent_host,
    // 24 sources in the order relay, live, relay, slow, relay, refused, repeated: the
    // relay's 12 channels among 4 live, 4 slow and 4 refused spread like the others.
    relay,
    // A lineup's 30 channels, named after the set's keyword with their number ("KEYWORD-1" to
    // "KEYWORD-30"), so a search for one also finds those whose number begins with its own,
    // as a search for CCTV1 finds CCTV10. Each has five sources: a live playlist, Flash video
    // and plain stream, a slow one and a refused one; the first channel has a sixth, a plain
    // stream that accepts the connection and never answers.
    lineup,
};
inline constexpr BenchmarkSet benchmark_sets[] = {BenchmarkSet::spread, BenchmarkSet::silent_host,
                                                  BenchmarkSet::relay, BenchmarkSet::lineup};
inline constexpr int lineup_benchmark_channels = 30;

std::vector<DemoEntry> probe_benchmark_entries(const StreamHosts& hosts, std::string_view keyword,
                                               BenchmarkSet set = BenchmarkSet::spread);

// The keyword a site started with benchmark keyword `keyword` finds the set under: the
// keyword itself for the spread set, with the set's name after it for the others.
std::string benchmark_set_keyword(std::string_view keyword, BenchmarkSet set);

// The name of channel `number` (from 1) of the lineup set found under `set_keyword`.
std::string lineup_benchmark_channel(std::string_view set_keyword, int number);

// The entries whose channel or address contains the keyword, ASCII letters without case.
std::vector<const DemoEntry*> find_entries(const std::vector<DemoEntry>& entries,
                                           std::string_view keyword);

// Result page `page` (from 1) for these matches: 30 results a page under the sentence
// "About N results"; a keyword without matches gets a page without the sentence.
std::string result_page_html(const std::vector<const DemoEntry*>& matches, int page,
                             std::string_view keyword);

}  // namespace strevo::demo
