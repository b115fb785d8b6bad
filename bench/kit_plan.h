// The plan of a stream kit: a thousand stream addresses over some 140 hosts of their own on
// loopback, with the mix a probed search meets out there (live playlists, Flash video and
// plain streams; slow servers; relays that serve three requests at once; addresses that are
// refused, that never answer, that are never even accepted, that are gone), listed in the
// order a search site shows them, some of them twice. The plan says what each address
// answers and how long a probe by itself waits for its verdict there; StreamKit serves it.
// Made from a fixed seed, so every run measures the same kit.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace strevo::bench {

using Seconds = std::chrono::duration<double>;

// How a host behaves, whatever address on it is asked for.
enum class HostKind {
    live,             // answers at once
    slow,             // answers each address after a pause of its own, 0.3 to 0.9 s
    relay,            // serves relay_places requests at once, answers any more at once with 503
    refused,          // nothing listens there
    silent,           // accepts the connection and never answers
    never_accepting,  // never accepts the connection: its accept queue is kept full
};

// How the program probes an address, by what the address looks like.
enum class StreamKind { playlist, flash_video, plain };

inline constexpr int relay_places = 3;

struct KitHost {
    std::string ip;  // a loopback address of its own, 127.1.x.y
    HostKind kind = HostKind::live;
    std::chrono::milliseconds service_time{0};  // a relay's, for each request it serves
};

struct KitStream {
    int host = 0;      // in KitPlan::hosts
    std::string path;  // "/live/12/index.m3u8"
    StreamKind kind = StreamKind::playlist;
    bool gone = false;                   // answers 404
    std::chrono::milliseconds delay{0};  // before any answer, on a slow host
};

// One result as the site lists it. Texts are UTF-8, as the site serves them.
struct KitSource {
    std::string channel;
    int stream = 0;  // in KitPlan::streams; an earlier source may list the same one
    std::string time;
    std::string resolution;
};

struct KitPlan {
    std::uint32_t seed = 0;
    std::vector<KitHost> hosts;
    std::vector<KitStream> streams;
    std::vector<KitSource> sources;  // in the order the site lists them
};

inline constexpr std::uint32_t kit_seed = 20261210;

// The benchmark kit: 1,000 sources, 970 addresses and 30 repeats, over 142 hosts of 1 to
// 150 addresses each. Any first part of its sources has about the same mix.
KitPlan stream_kit_plan(std::uint32_t seed = kit_seed);

// Whether a probe by itself finds the stream alive.
bool answers_alive(const KitPlan& plan, const KitStream& stream);
// How long a probe by itself waits at the stream before its verdict.
Seconds wait_alone(const KitPlan& plan, const KitStream& stream);

// What the first `count` sources cost a walk that probes one at a time: each source's wait,
// nothing for a repeat of a live address (never probed again), the whole wait again for a
// repeat of a dead one.
std::vector<Seconds> probe_waits(const KitPlan& plan, int count);
// How many hosts the first `count` sources use.
int hosts_in(const KitPlan& plan, int count);
// The live addresses among the first `count` sources, each once (indices into streams).
std::vector<int> live_streams(const KitPlan& plan, int count);

// A short digest of everything the plan says, so that what was measured over one plan is
// never taken for a measurement over another.
std::string plan_digest(const KitPlan& plan);

}  // namespace strevo::bench
