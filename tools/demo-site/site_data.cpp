#include "site_data.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>

namespace strevo::demo {
namespace {

constexpr int per_page = 30;

constexpr std::array cctv = {
    "CCTV-1综合",   "CCTV-2财经",   "CCTV-3综艺",     "CCTV-4中文国际", "CCTV-5体育",
    "CCTV-5+体育赛事", "CCTV-6电影", "CCTV-7国防军事", "CCTV-8电视剧",   "CCTV-9纪录",
    "CCTV-10科教",  "CCTV-11戏曲",  "CCTV-12社会与法", "CCTV-13新闻",   "CCTV-14少儿",
    "CCTV-15音乐",  "CCTV-16奥林匹克", "CCTV-17农业农村",
};
constexpr std::array satellite = {
    "湖南卫视", "浙江卫视", "江苏卫视", "东方卫视", "北京卫视", "广东卫视", "深圳卫视", "天津卫视",
    "山东卫视", "安徽卫视", "湖北卫视", "四川卫视", "重庆卫视", "江西卫视", "河南卫视", "河北卫视",
    "辽宁卫视", "黑龙江卫视", "吉林卫视", "东南卫视", "广西卫视", "云南卫视", "贵州卫视", "海南卫视",
};
// Names the way players' lists and other sites write the stations: as a lineup names them,
// with a quality word, in small letters, as the name of a station that contains another
// (CCTV10 for a search of CCTV1), and in traditional characters. Each gets a live address
// and, every other one, a dead one beside it.
constexpr std::array list_names = {
    "CCTV1",      "CCTV-1 高清", "cctv1",    "CCTV10",   "CCTV2 HD", "CCTV5",     "CCTV5+",
    "CCTV-5+ 高清", "CCTV13",     "湖南衛視", "湖南卫视HD", "浙江衛視", "東方衛視 高清", "廣東衛視",
    "鳳凰衛視",   "凤凰中文",     "鳳凰衛視 高清",
};
constexpr int list_first_id = 800;

constexpr std::array resolutions = {"1920x1080", "1280x720", "720x576", "3840x2160", ""};

// Every station gets one address of each kind; the kind decides what the probe finds.
std::string address_of_kind(int kind, int id, const StreamHosts& hosts) {
    const std::string n = std::to_string(id);
    const std::string v4 = hosts.ipv4_base();
    const std::string v6 = hosts.ipv6_base();
    switch (kind) {
        case 0: return v4 + "/live/" + n + "/index.m3u8";       // playlist: alive
        case 1: return v6 + "/live/" + n + "/index.m3u8";       // playlist over IPv6: alive
        case 2: return v4 + "/bad/" + n + "/index.m3u8";        // an error page: dead
        case 3: return v4 + "/flv/" + n + ".flv";               // HEAD 200: alive
        case 4: return v6 + "/gone/" + n + ".flv";              // HEAD 404: dead
        case 5: return v4 + "/ts/" + n;                         // plain stream: alive
        case 6: return "http://127.0.0.1:9/live/" + n + "/index.m3u8";  // refused: dead
        default: return "rtsp://127.0.0.1:9/live/" + n;          // not http: dead
    }
}
constexpr int kinds = 8;

// Every third station has one address more, of a kind that the probe lets through but whose
// media tell more, in turn: a master playlist of three pictures that plays, a playlist whose
// segments' signed links have expired (404), a master playlist whose crowded server sends
// its segments at a quarter of their stated rate, and Flash video whose server answers with
// a web page. They have numbers of their own, so the other entries keep theirs.
std::string address_of_media_kind(int kind, int id, const StreamHosts& hosts) {
    const std::string n = std::to_string(id);
    const std::string v4 = hosts.ipv4_base();
    switch (kind) {
        case 0:
            return v4 + "/multi/" + n + "/master.m3u8";
        case 1:
            return v4 + "/expired/" + n + "/index.m3u8";
        case 2:
            return v4 + "/overloaded/" + n + "/master.m3u8";
        default:
            return v4 + "/offline/" + n + ".flv";
    }
}
constexpr int media_kinds = 4;
constexpr int media_first_id = 700;

std::string verified_time(int id) {
    char verified[32];
    std::snprintf(verified, sizeof verified, "2026-12-%02d %02d:%02d:%02d", 1 + (id * 7) % 10,
                  (id * 5) % 24, (id * 13) % 60, (id * 29) % 60);
    return verified;
}

const char* listed_resolution(int id) {
    return resolutions[static_cast<size_t>(id * 3) % resolutions.size()];
}

enum class Media { playlist, flash_video, plain_stream };

std::string stream_path(Media media, int id) {
    const std::string n = std::to_string(id);
    switch (media) {
        case Media::playlist: return "/live/" + n + "/index.m3u8";
        case Media::flash_video: return "/flv/" + n + ".flv";
        default: return "/ts/" + n;
    }
}

std::string http_base(std::string_view host, int port) {
    const std::string h(host);
    return "http://" + (h.find(':') != std::string::npos ? "[" + h + "]" : h) + ":" +
           std::to_string(port);
}

enum class Behaviour { live, slow, silent, refused, relay, silent_host };
constexpr size_t behaviours = 6;

// `host` is one of the lifelike hosts; the relay and the silent host are hosts of their own.
std::string address_behaving(Behaviour behaviour, Media media, int id, std::string_view host,
                             const StreamHosts& hosts) {
    const std::string path = stream_path(media, id);
    switch (behaviour) {
        case Behaviour::live: return http_base(host, hosts.port) + path;
        case Behaviour::slow: return http_base(host, hosts.port) + std::string(slow_prefix) + path;
        case Behaviour::silent: return http_base(host, hosts.silent_port) + path;
        case Behaviour::refused: return http_base(host, hosts.refused_port) + path;
        case Behaviour::relay: return hosts.relay_base() + path;
        case Behaviour::silent_host: return hosts.silent_host_base() + path;
    }
    return {};
}

// The relay's channels and the silent host's addresses have numbers of their own, so the
// other lifelike entries keep theirs.
constexpr int relay_first_id = 1000;
constexpr int silent_host_first_id = 1100;

Media media_of(int n) { return static_cast<Media>(n % 3); }

// The other loopback hosts carry what makes a search look like the real world: every
// station one slow stream, every second one a stream that never answers, every third one
// a refused address. Twelve stations, every third from the second, are on the relay too,
// and twenty, every second from the second, have an address on the silent host: both
// among the CCTV and among the 卫视 stations.
void add_lifelike_entries(std::vector<DemoEntry>& entries, DemoEntry station, int station_index,
                          int& id, const StreamHosts& hosts) {
    const auto host = [](int n) { return lifelike_hosts[n % std::size(lifelike_hosts)]; };
    const int s = station_index;
    const auto add = [&](Behaviour behaviour, Media media, const char* on, int number) {
        DemoEntry entry = station;
        entry.address = address_behaving(behaviour, media, number, on, hosts);
        entries.push_back(entry);
    };
    add(Behaviour::slow, media_of(s), lifelike_hosts[1 + s % 3], id++);
    if (s % 2 == 0) add(Behaviour::silent, media_of(s / 2 + 1), host(s / 2), id++);
    if (s % 3 == 0) add(Behaviour::refused, media_of(s / 3), host(s / 3 + 1), id++);
    if (s % 3 == 1 && s / 3 < relay_channels) {
        add(Behaviour::relay, Media::playlist, relay_host, relay_first_id + s / 3);
    }
    if (s % 2 == 1 && s / 2 < silent_host_addresses) {
        add(Behaviour::silent_host, media_of(s / 2), silent_host, silent_host_first_id + s / 2);
    }
}

// One benchmark set: `sources` entries whose behaviours follow `pattern` over and over,
// each kind spread over 127.0.0.1 to 127.0.0.4 (IPv6 loopback may be missing).
std::vector<DemoEntry> entries_in_pattern(std::span<const Behaviour> pattern, int sources,
                                          int first_id, const StreamHosts& hosts,
                                          std::string_view keyword) {
    constexpr int hosts_used = 4;
    std::array<int, behaviours> seen{};  // of each behaviour so far
    std::vector<DemoEntry> entries;
    for (int i = 0; i < sources; ++i) {
        const Behaviour behaviour = pattern[static_cast<size_t>(i) % pattern.size()];
        const int nth = seen[static_cast<size_t>(behaviour)]++;
        // A silent playlist costs the probe one second, the others ten: mostly the others.
        const bool silent = behaviour == Behaviour::silent || behaviour == Behaviour::silent_host;
        const Media media =
            behaviour == Behaviour::relay ? Media::playlist : media_of(silent ? nth + 1 : nth);
        char verified[32];
        std::snprintf(verified, sizeof verified, "2026-12-%02d %02d:%02d:00", 1 + i % 28, i % 24,
                      i);
        const char* host = lifelike_hosts[nth % hosts_used];
        entries.push_back({std::string(keyword) + std::to_string(i + 1),
                           address_behaving(behaviour, media, first_id + i, host, hosts), verified,
                           resolutions[static_cast<size_t>(i) % resolutions.size()]});
    }
    return entries;
}

// The lineup set: every channel's sources in the order live playlist, slow, live Flash
// video, refused, live plain stream, spread over the four hosts; the first channel's silent
// plain stream (a ten-second wait) comes second among its sources.
std::vector<DemoEntry> lineup_entries(const StreamHosts& hosts, std::string_view keyword) {
    constexpr int hosts_used = 4;
    constexpr int first_id = 9300;
    struct Source {
        Behaviour behaviour;
        Media media;
    };
    constexpr Source pattern[] = {{Behaviour::live, Media::playlist},
                                  {Behaviour::slow, Media::plain_stream},
                                  {Behaviour::live, Media::flash_video},
                                  {Behaviour::refused, Media::playlist},
                                  {Behaviour::live, Media::plain_stream}};
    std::vector<DemoEntry> entries;
    int id = first_id;
    const auto add = [&](int channel, Source source) {
        const int n = id - first_id;
        char verified[32];
        std::snprintf(verified, sizeof verified, "2026-12-%02d %02d:%02d:00", 1 + n % 28, n % 24, n % 60);
        entries.push_back({lineup_benchmark_channel(keyword, channel),
                           address_behaving(source.behaviour, source.media, id, lifelike_hosts[n % hosts_used], hosts),
                           verified, resolutions[static_cast<size_t>(n) % resolutions.size()]});
        ++id;
    };
    for (int channel = 1; channel <= lineup_benchmark_channels; ++channel) {
        for (size_t s = 0; s < std::size(pattern); ++s) {
            add(channel, pattern[s]);
            if (channel == 1 && s == 0) add(channel, {Behaviour::silent, Media::plain_stream});
        }
    }
    return entries;
}

bool contains_without_case(std::string_view text, std::string_view keyword) {
    const auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    return std::search(text.begin(), text.end(), keyword.begin(), keyword.end(),
                       [&](char a, char b) { return fold(a) == fold(b); }) != text.end();
}

// The site finds a name written in traditional characters by its simplified form too, as
// the big sites do: the stations' characters, each traditional one with its simplified one.
std::string simplified(std::string_view name) {
    constexpr std::pair<std::string_view, std::string_view> pairs[] = {
        {"衛", "卫"}, {"視", "视"}, {"鳳", "凤"}, {"東", "东"}, {"廣", "广"}, {"臺", "台"}};
    std::string text(name);
    for (const auto& [traditional, simple] : pairs) {
        for (size_t at = text.find(traditional); at != std::string::npos; at = text.find(traditional, at))
            text.replace(at, traditional.size(), simple);
    }
    return text;
}

std::string html_escape(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string result_html(const DemoEntry& entry) {
    std::string html;
    html.reserve(1200);
    html += "<div class=\"result\">\n  <div class=\"channel\">\n    <a href=\"/channel.php?ch=";
    html += html_escape(entry.channel);
    html += "\"><div style=\"float: left;\"  >";
    html += html_escape(entry.channel);
    html += "</div></a>\n    <div style=\"float: right; display: none;\"><img src=\"/images/tv.png\" "
            "height=\"18\"></div>\n  </div>\n  <div class=\"m3u8\">\n    <table><tr><td "
            "style=\"padding-left: 6px;\"><img src=\"/images/copy.png\" title=\"Copy to clipboard\" "
            "style=\"cursor: pointer;\" onclick=copyto(\"";
    html += entry.address;
    html += "\")></td><td style=\"padding-left: 6px;\">";
    html += html_escape(entry.address);
    html += "</td></tr></table>\n  </div>\n  <div style=\"float: left;\">\n    <i>";
    html += entry.verified;
    html += " ";
    if (!entry.resolution.empty()) {
        html += std::string(35, ' ') + "&#8226;" + entry.resolution + " ";
    }
    html += "</i>\n  </div>\n  <div style=\"clear: both;\"></div>\n</div>\n";
    return html;
}

}  // namespace

std::vector<DemoEntry> demo_entries(const StreamHosts& hosts, bool lifelike) {
    std::vector<DemoEntry> entries;
    std::vector<std::string> stations(cctv.begin(), cctv.end());
    stations.insert(stations.end(), satellite.begin(), satellite.end());
    int id = 0;
    for (size_t s = 0; s < stations.size(); ++s) {
        for (int kind = 0; kind < kinds; ++kind, ++id) {
            DemoEntry entry{stations[s], address_of_kind(kind, id, hosts), verified_time(id),
                            listed_resolution(id)};
            // The site writes some names in small letters; the program cleans them.
            if (id % 11 == 0 && entry.channel.starts_with("CCTV")) {
                std::transform(entry.channel.begin(), entry.channel.begin() + 4,
                               entry.channel.begin(), [](char c) { return c + 32; });
            }
            entries.push_back(entry);
            if (id % 9 == 4) entries.push_back(entries.back());  // listed twice
        }
        if (lifelike) add_lifelike_entries(entries, entries.back(), static_cast<int>(s), id, hosts);
        if (s % 3 == 0) {
            const int media_id = media_first_id + static_cast<int>(s);
            const int kind = static_cast<int>(s / 3) % media_kinds;
            entries.push_back({stations[s], address_of_media_kind(kind, media_id, hosts),
                               verified_time(media_id), listed_resolution(media_id)});
        }
    }
    for (size_t n = 0; n < list_names.size(); ++n) {
        const int live = list_first_id + 2 * static_cast<int>(n);
        entries.push_back({list_names[n], address_of_kind(n % 2 == 0 ? 0 : 3, live, hosts), verified_time(live),
                           listed_resolution(live)});
        if (n % 2 == 0)
            entries.push_back({list_names[n], address_of_kind(2, live + 1, hosts), verified_time(live + 1),
                               listed_resolution(live + 1)});
    }
    return entries;
}

std::string StreamHosts::relay_base() const {
    return http_base(relay_host, relay_port);
}

std::string StreamHosts::silent_host_base() const {
    return http_base(silent_host, silent_host_port);
}

std::vector<DemoEntry> probe_benchmark_entries(const StreamHosts& hosts, std::string_view keyword,
                                               BenchmarkSet set) {
    using enum Behaviour;
    switch (set) {
        case BenchmarkSet::spread: {
            constexpr Behaviour pattern[] = {live, silent, slow, live, silent, refused};
            return entries_in_pattern(pattern, 60, 9000, hosts, keyword);
        }
        case BenchmarkSet::silent_host: {
            constexpr Behaviour pattern[] = {live, silent_host, slow, live, silent_host, refused};
            return entries_in_pattern(pattern, 60, 9100, hosts, keyword);
        }
        case BenchmarkSet::relay: {
            // Half of them on the relay.
            constexpr Behaviour pattern[] = {relay, live, relay, slow, relay, refused};
            return entries_in_pattern(pattern, 2 * relay_channels, 9200, hosts, keyword);
        }
        case BenchmarkSet::lineup: return lineup_entries(hosts, keyword);
    }
    return {};
}

std::string lineup_benchmark_channel(std::string_view set_keyword, int number) {
    return std::string(set_keyword) + "-" + std::to_string(number);
}

std::string benchmark_set_keyword(std::string_view keyword, BenchmarkSet set) {
    switch (set) {
        case BenchmarkSet::spread: break;
        case BenchmarkSet::silent_host: return std::string(keyword) + "-silent-host";
        case BenchmarkSet::relay: return std::string(keyword) + "-relay";
        case BenchmarkSet::lineup: return std::string(keyword) + "-lineup";
    }
    return std::string(keyword);
}

std::vector<const DemoEntry*> find_entries(const std::vector<DemoEntry>& entries,
                                           std::string_view keyword) {
    std::vector<const DemoEntry*> found;
    if (keyword.empty()) return found;
    for (const auto& entry : entries) {
        if (contains_without_case(entry.channel, keyword) || contains_without_case(simplified(entry.channel), keyword) ||
            contains_without_case(entry.address, keyword)) {
            found.push_back(&entry);
        }
    }
    return found;
}

std::string result_page_html(const std::vector<const DemoEntry*>& matches, int page,
                             std::string_view keyword) {
    std::string html =
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>IPTV search: " +
        html_escape(keyword) +
        "</title>\n<script>function copyto(t){navigator.clipboard.writeText(t);}</script>\n"
        "</head>\n<body>\n<div id=\"content\">\n";
    if (matches.empty()) {
        html += "<p>Your search did not match any channel.</p>\n";
    } else {
        html += "<div class=\"count\">About " + std::to_string(matches.size()) +
                " results</div>\n<div class=\"tables\">\n";
        const size_t first = static_cast<size_t>(std::max(page - 1, 0)) * per_page;
        for (size_t i = first; i < matches.size() && i < first + per_page; ++i) {
            html += result_html(*matches[i]);
        }
        html += "</div>\n";
    }
    html += "</div>\n</body>\n</html>\n";
    return html;
}

}  // namespace strevo::demo
