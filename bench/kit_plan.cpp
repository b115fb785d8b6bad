#include "kit_plan.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <set>

namespace strevo::bench {
namespace {

using std::chrono::milliseconds;
using namespace std::chrono_literals;

// Hosts of one kind with the same number of addresses.
struct HostGroup {
    HostKind kind;
    int addresses;
    int hosts;
};

// A long tail: a few hosts carry many addresses, most carry a handful or one. About six in
// ten addresses are live, on live, slow and relay hosts alike; the dead are refused, silent
// or never accepted, or gone from a live host.
constexpr HostGroup host_groups[] = {
    {HostKind::live, 150, 1},
    {HostKind::live, 60, 1},
    {HostKind::live, 40, 1},
    {HostKind::live, 30, 1},
    {HostKind::live, 25, 1},
    {HostKind::live, 20, 1},
    {HostKind::live, 15, 1},
    {HostKind::live, 12, 3},
    {HostKind::live, 10, 2},
    {HostKind::live, 8, 2},
    {HostKind::live, 6, 2},
    {HostKind::live, 5, 2},
    {HostKind::live, 4, 3},
    {HostKind::live, 3, 4},
    {HostKind::live, 2, 12},
    {HostKind::live, 1, 32},
    {HostKind::slow, 50, 1},
    {HostKind::slow, 20, 1},
    {HostKind::slow, 15, 1},
    {HostKind::slow, 12, 1},
    {HostKind::slow, 8, 1},
    {HostKind::slow, 6, 1},
    {HostKind::slow, 5, 1},
    {HostKind::slow, 4, 1},
    {HostKind::slow, 3, 2},
    {HostKind::slow, 2, 3},
    {HostKind::slow, 1, 6},
    {HostKind::relay, 40, 1},
    {HostKind::relay, 20, 1},
    {HostKind::relay, 12, 1},
    {HostKind::relay, 6, 1},
    {HostKind::refused, 30, 1},
    {HostKind::refused, 15, 1},
    {HostKind::refused, 10, 1},
    {HostKind::refused, 8, 1},
    {HostKind::refused, 6, 1},
    {HostKind::refused, 5, 1},
    {HostKind::refused, 4, 1},
    {HostKind::refused, 3, 2},
    {HostKind::refused, 2, 4},
    {HostKind::refused, 1, 16},
    {HostKind::silent, 50, 1},
    {HostKind::silent, 8, 1},
    {HostKind::silent, 5, 1},
    {HostKind::silent, 3, 1},
    {HostKind::silent, 2, 2},
    {HostKind::silent, 1, 5},
    {HostKind::never_accepting, 30, 1},
    {HostKind::never_accepting, 10, 1},
    {HostKind::never_accepting, 6, 1},
    {HostKind::never_accepting, 3, 1},
    {HostKind::never_accepting, 2, 2},
    {HostKind::never_accepting, 1, 4},
};

// Sites list a popular address more than once; these are repeats of addresses that answer
// (live or not) at once, so that no repeat has to wait for a long first verdict.
constexpr int repeats = 30;
// Of the playlists and Flash video on live and slow hosts, one in ten is gone.
constexpr int gone_per_mille = 100;

// What a probe by itself waits for at an address that never answers: a playlist gets one
// second for the connection and one for the answer, a HEAD check or a plain open five
// seconds to connect and ten in all.
constexpr Seconds playlist_phase = 1s;
constexpr Seconds other_connect = 5s;
constexpr Seconds other_whole = 10s;

constexpr std::array stations = {
    "CCTV-1综合", "CCTV-2财经",  "CCTV-4中文国际", "CCTV-5体育", "CCTV-6电影", "CCTV-8电视剧",
    "CCTV-9纪录", "CCTV-13新闻", "CCTV-14少儿",    "湖南卫视",   "浙江卫视",   "江苏卫视",
    "东方卫视",   "北京卫视",    "广东卫视",       "深圳卫视",   "山东卫视",   "安徽卫视",
    "四川卫视",   "重庆卫视",    "河南卫视",       "辽宁卫视",   "东南卫视",   "云南卫视",
};
constexpr std::array resolutions = {"1920x1080", "1280x720", "720x576", "3840x2160"};

// Draws from the seed the same way with every standard library (its distributions may not).
class Draw {
  public:
    explicit Draw(std::uint32_t seed) : engine_(seed) {}
    int between(int low, int high) {
        return low + static_cast<int>(engine_() % static_cast<std::uint32_t>(high - low + 1));
    }
    bool per_mille(int chance) { return between(0, 999) < chance; }
    template <typename T>
    void shuffle(std::vector<T>& items) {
        for (int i = static_cast<int>(items.size()) - 1; i > 0; --i)
            std::swap(items[static_cast<size_t>(i)], items[static_cast<size_t>(between(0, i))]);
    }

  private:
    std::mt19937 engine_;
};

std::string host_ip(int index) {
    return "127.1." + std::to_string(index / 200) + "." + std::to_string(index % 200 + 1);
}

std::string path_of(StreamKind kind, int id) {
    const std::string n = std::to_string(id);
    switch (kind) {
        case StreamKind::playlist:
            return "/live/" + n + "/index.m3u8";
        case StreamKind::flash_video:
            return "/flv/" + n + ".flv";
        case StreamKind::plain:
            break;
    }
    return "/ts/" + n + ".ts";
}

// Relays restream HLS; elsewhere half the addresses are playlists, the rest Flash video and
// plain streams.
StreamKind stream_kind(HostKind host, Draw& draw) {
    if (host == HostKind::relay) return StreamKind::playlist;
    const int n = draw.between(0, 3);
    return n < 2 ? StreamKind::playlist : n == 2 ? StreamKind::flash_video : StreamKind::plain;
}

// A slow playlist answers within 0.6 s: the program gives it one second per phase and must
// still find it alive while many other probes run.
milliseconds slow_delay(StreamKind kind, Draw& draw) {
    return milliseconds(draw.between(300, kind == StreamKind::playlist ? 600 : 900));
}

KitStream make_stream(const KitHost& host, int host_index, int id, Draw& draw) {
    KitStream stream{.host = host_index, .kind = stream_kind(host.kind, draw)};
    stream.path = path_of(stream.kind, id);
    const bool answers = host.kind == HostKind::live || host.kind == HostKind::slow;
    if (answers && stream.kind != StreamKind::plain) stream.gone = draw.per_mille(gone_per_mille);
    if (host.kind == HostKind::slow) stream.delay = slow_delay(stream.kind, draw);
    return stream;
}

void add_hosts_and_streams(KitPlan& plan, Draw& draw) {
    for (const HostGroup& group : host_groups) {
        for (int h = 0; h < group.hosts; ++h) {
            const int host_index = static_cast<int>(plan.hosts.size());
            KitHost& host = plan.hosts.emplace_back(KitHost{host_ip(host_index), group.kind});
            if (host.kind == HostKind::relay)
                host.service_time = milliseconds(draw.between(150, 300));
            for (int a = 0; a < group.addresses; ++a) {
                const int id = static_cast<int>(plan.streams.size()) + 1;
                plan.streams.push_back(make_stream(host, host_index, id, draw));
            }
        }
    }
}

KitSource make_source(int stream, const std::string& channel, Draw& draw) {
    char time[16];
    std::snprintf(time, sizeof time, "2026-12-%02d", draw.between(1, 28));
    return {channel, stream, time,
            resolutions[static_cast<size_t>(draw.between(0, resolutions.size() - 1))]};
}

bool may_repeat(const KitPlan& plan, int stream) {
    const HostKind kind =
        plan.hosts[static_cast<size_t>(plan.streams[static_cast<size_t>(stream)].host)].kind;
    return kind != HostKind::silent && kind != HostKind::never_accepting;
}

// Every address once in a shuffled order, then the repeats, each after the source it repeats.
void list_sources(KitPlan& plan, Draw& draw) {
    std::vector<int> order(plan.streams.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    draw.shuffle(order);
    std::vector<std::string> channels;
    for (size_t i = 0; i < plan.streams.size(); ++i)
        channels.emplace_back(stations[static_cast<size_t>(draw.between(0, stations.size() - 1))]);
    for (const int stream : order)
        plan.sources.push_back(make_source(stream, channels[static_cast<size_t>(stream)], draw));

    for (int added = 0; added < repeats;) {
        const int at = draw.between(1, static_cast<int>(plan.sources.size()));
        const KitSource& earlier = plan.sources[static_cast<size_t>(draw.between(0, at - 1))];
        if (!may_repeat(plan, earlier.stream)) continue;
        const KitSource repeat = make_source(earlier.stream, earlier.channel, draw);
        plan.sources.insert(plan.sources.begin() + at, repeat);
        ++added;
    }
}

}  // namespace

KitPlan stream_kit_plan(std::uint32_t seed) {
    KitPlan plan{.seed = seed};
    Draw draw(seed);
    add_hosts_and_streams(plan, draw);
    list_sources(plan, draw);
    return plan;
}

bool answers_alive(const KitPlan& plan, const KitStream& stream) {
    switch (plan.hosts[static_cast<size_t>(stream.host)].kind) {
        case HostKind::live:
        case HostKind::slow:
            return !stream.gone;
        case HostKind::relay:
            return true;
        case HostKind::refused:
        case HostKind::silent:
        case HostKind::never_accepting:
            break;
    }
    return false;
}

Seconds wait_alone(const KitPlan& plan, const KitStream& stream) {
    const KitHost& host = plan.hosts[static_cast<size_t>(stream.host)];
    const bool playlist = stream.kind == StreamKind::playlist;
    switch (host.kind) {
        case HostKind::live:
        case HostKind::refused:
            return Seconds(0);
        case HostKind::slow:
            return stream.delay;
        case HostKind::relay:
            return host.service_time;
        case HostKind::silent:
            return playlist ? playlist_phase : other_whole;
        case HostKind::never_accepting:
            return playlist ? playlist_phase : other_connect;
    }
    return Seconds(0);
}

std::vector<Seconds> probe_waits(const KitPlan& plan, int count) {
    std::vector<Seconds> waits;
    std::set<int> seen;
    for (int i = 0; i < count; ++i) {
        const int id = plan.sources[static_cast<size_t>(i)].stream;
        const KitStream& stream = plan.streams[static_cast<size_t>(id)];
        const bool repeat = !seen.insert(id).second;
        waits.push_back(repeat && answers_alive(plan, stream) ? Seconds(0)
                                                              : wait_alone(plan, stream));
    }
    return waits;
}

int hosts_in(const KitPlan& plan, int count) {
    std::set<int> hosts;
    for (int i = 0; i < count; ++i)
        hosts.insert(
            plan.streams[static_cast<size_t>(plan.sources[static_cast<size_t>(i)].stream)].host);
    return static_cast<int>(hosts.size());
}

std::vector<int> live_streams(const KitPlan& plan, int count) {
    std::set<int> live;
    for (int i = 0; i < count; ++i) {
        const int id = plan.sources[static_cast<size_t>(i)].stream;
        if (answers_alive(plan, plan.streams[static_cast<size_t>(id)])) live.insert(id);
    }
    return {live.begin(), live.end()};
}

// FNV-1a over every field, in order.
std::string plan_digest(const KitPlan& plan) {
    std::uint64_t hash = 14695981039346656037ull;
    const auto add = [&](const std::string& field) {
        for (const char c : field + '\x1f')
            hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    };
    add(std::to_string(plan.seed));
    for (const KitHost& h : plan.hosts) {
        add(h.ip);
        add(std::to_string(static_cast<int>(h.kind)));
        add(std::to_string(h.service_time.count()));
    }
    for (const KitStream& s : plan.streams) {
        add(std::to_string(s.host) + s.path + (s.gone ? "gone" : "") +
            std::to_string(s.delay.count()));
    }
    for (const KitSource& s : plan.sources)
        add(s.channel + std::to_string(s.stream) + s.time + s.resolution);
    char digest[17];
    std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(hash));
    return digest;
}

}  // namespace strevo::bench
