// The benchmark's stream kit is what its plan says it is: a real probe finds every kind of
// host as the plan describes it, so the floors computed from the plan hold.
#include "stream_kit.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "net/transfer_engine.h"
#include "net/web_request_object.h"
#include "search/stream_probe.h"

namespace strevo::bench {
namespace {

using namespace std::chrono_literals;

// One host of every kind, each with the streams whose answers differ.
KitPlan every_kind() {
    KitPlan plan;
    const auto host = [&](HostKind kind, std::chrono::milliseconds service_time = 0ms) {
        plan.hosts.push_back(
            {"127.1.250." + std::to_string(plan.hosts.size() + 1), kind, service_time});
        return static_cast<int>(plan.hosts.size()) - 1;
    };
    const auto stream = [&](int on, StreamKind kind, const std::string& path, bool gone = false,
                            std::chrono::milliseconds delay = 0ms) {
        plan.streams.push_back({on, path, kind, gone, delay});
    };
    const int live = host(HostKind::live);
    stream(live, StreamKind::playlist, "/live/1/index.m3u8");
    stream(live, StreamKind::flash_video, "/flv/2.flv");
    stream(live, StreamKind::plain, "/ts/3.ts");
    stream(live, StreamKind::playlist, "/live/4/index.m3u8", true);
    stream(live, StreamKind::flash_video, "/flv/5.flv", true);
    const int slow = host(HostKind::slow);
    stream(slow, StreamKind::playlist, "/live/6/index.m3u8", false, 300ms);
    stream(slow, StreamKind::flash_video, "/flv/7.flv", true, 300ms);
    stream(host(HostKind::relay, 100ms), StreamKind::playlist, "/live/8/index.m3u8");
    stream(host(HostKind::refused), StreamKind::playlist, "/live/9/index.m3u8");
    stream(host(HostKind::silent), StreamKind::playlist, "/live/10/index.m3u8");
    stream(host(HostKind::never_accepting), StreamKind::playlist, "/live/11/index.m3u8");
    return plan;
}

TEST(StreamKit, EveryKindOfAddressAnswersAProbeAsThePlanSays) {
    const KitPlan plan = every_kind();
    StreamKit kit;
    ASSERT_TRUE(kit.start(plan));
    TransferEngine engine;
    std::vector<std::unique_ptr<StreamProbe>> probes;
    std::vector<std::optional<ProbeVerdict>> verdicts(plan.streams.size());
    // The kit's threads share this process with the probes: a playlist gets one and a half
    // seconds a phase, not one, so a busy machine does not turn a live playlist into a late one.
    const ProbeLimits limits{.playlist_phase = 1'500ms};
    for (size_t i = 0; i < plan.streams.size(); ++i) {
        probes.push_back(std::make_unique<StreamProbe>(engine, kit.address(static_cast<int>(i)), limits));
        probes.back()->start([&verdicts, i](const ProbeVerdict& v) { verdicts[i] = v; });
    }
    wait_until([&] { return std::all_of(verdicts.begin(), verdicts.end(), [](const auto& v) { return v.has_value(); }); });

    const std::map<std::string, ProbeFailure> failures = {
        {"/live/4/index.m3u8", ProbeFailure::http_status},
        {"/flv/5.flv", ProbeFailure::http_status},
        {"/flv/7.flv", ProbeFailure::http_status},
        {"/live/9/index.m3u8", ProbeFailure::refused},
        {"/live/10/index.m3u8", ProbeFailure::timed_out},
        {"/live/11/index.m3u8", ProbeFailure::timed_out},
    };
    for (size_t i = 0; i < plan.streams.size(); ++i) {
        const KitStream& stream = plan.streams[i];
        const ProbeVerdict& verdict = *verdicts[i];
        EXPECT_EQ(verdict.alive, answers_alive(plan, stream)) << stream.path;
        const auto failure = failures.find(stream.path);
        EXPECT_EQ(verdict.failure, failure == failures.end() ? ProbeFailure::none : failure->second)
            << stream.path;
    }
}

// The silent host completes the handshake; the one whose queue is full leaves it unanswered.
TEST(StreamKit, OnlyTheNeverAcceptingHostLeavesTheHandshakeUnanswered) {
    const KitPlan plan = every_kind();
    StreamKit kit;
    ASSERT_TRUE(kit.start(plan));
    const auto connect_to = [&](HostKind kind) {
        const auto host = std::find_if(plan.hosts.begin(), plan.hosts.end(),
                                       [&](const KitHost& h) { return h.kind == kind; });
        const int port = kit.port(static_cast<int>(host - plan.hosts.begin()));
        sockaddr_in to{.sin_family = AF_INET, .sin_port = htons(static_cast<std::uint16_t>(port))};
        inet_pton(AF_INET, host->ip.c_str(), &to.sin_addr);
        const int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to);
        return pollfd{s, POLLOUT, 0};
    };
    pollfd silent = connect_to(HostKind::silent);
    pollfd never = connect_to(HostKind::never_accepting);

    EXPECT_EQ(poll(&silent, 1, 5000), 1);
    EXPECT_EQ(silent.revents, POLLOUT);  // connected, not failed
    EXPECT_EQ(poll(&never, 1, 500), 0);
    close(silent.fd);
    close(never.fd);
}

// Four requests at once: three take the relay's places for its service time, the fourth is
// turned away at once.
TEST(StreamKit, ARelayServesThreeAtOnceAndTurnsTheFourthAway) {
    KitPlan plan;
    plan.hosts.push_back({"127.1.251.1", HostKind::relay, 400ms});
    for (int i = 1; i <= 4; ++i)
        plan.streams.push_back(
            {0, "/live/" + std::to_string(i) + "/index.m3u8", StreamKind::playlist});
    StreamKit kit;
    ASSERT_TRUE(kit.start(plan));
    TransferEngine engine({.at_once = 4, .per_host_start = 4});
    std::vector<TransferEngine::Id> ids;
    for (int i = 0; i < 4; ++i)
        ids.push_back(engine.start(
            prepare_object_request({.url = kit.address(i), .timeout = PhaseTimeout::seconds(5)})));

    std::multiset<long> statuses;
    for (const TransferEngine::Id id : ids) statuses.insert(engine.take(id).status);
    EXPECT_EQ(statuses, (std::multiset<long>{200, 200, 200, 503}));
    EXPECT_EQ(kit.relay_refusals(), 1);
}

TEST(StreamKitPlan, HasTheBenchmarksShapeAndIsTheSameEveryTime) {
    const KitPlan plan = stream_kit_plan();
    EXPECT_EQ(plan.sources.size(), 1000u);
    EXPECT_EQ(plan_digest(stream_kit_plan()), plan_digest(plan));
    EXPECT_NE(plan_digest(stream_kit_plan(kit_seed + 1)), plan_digest(plan));

    std::vector<int> sizes(plan.hosts.size(), 0);
    for (const KitStream& stream : plan.streams) ++sizes[static_cast<size_t>(stream.host)];
    EXPECT_GE(plan.hosts.size(), 100u);
    EXPECT_EQ(*std::min_element(sizes.begin(), sizes.end()), 1);
    EXPECT_EQ(*std::max_element(sizes.begin(), sizes.end()), 150);

    // Every address is listed; a repeat comes after its first listing and answers at once,
    // so no repeat waits for a long first verdict. The first quarter has every kind of host.
    std::set<int> listed;
    std::set<HostKind> kinds_in_first_quarter;
    for (size_t i = 0; i < plan.sources.size(); ++i) {
        const KitStream& stream = plan.streams[static_cast<size_t>(plan.sources[i].stream)];
        if (i < 250)
            kinds_in_first_quarter.insert(plan.hosts[static_cast<size_t>(stream.host)].kind);
        if (listed.insert(plan.sources[i].stream).second) continue;
        EXPECT_LT(wait_alone(plan, stream), 1s) << "source " << i;
    }
    EXPECT_EQ(listed.size(), plan.streams.size());
    EXPECT_EQ(kinds_in_first_quarter.size(), 6u);
}

}  // namespace
}  // namespace strevo::bench
