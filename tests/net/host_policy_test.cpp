// How many transfers a host is given, event by event: no sockets, no time.
#include "net/host_policy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace strevo {
namespace {

enum class Event { start, connect, unanswered, end_clean, end_busy, end_refused };

struct Step {
    Event event;
    int limit;              // the host's limit after the event
    int running;            // transfers running there after it
    bool crowded = false;   // what an end said: take it again alone
    bool shared = true;     // for an end: others ran on the host meanwhile
};

// Applies each event to host "h:80" and checks the limit, the count and the verdict after it.
void play(const std::vector<Step>& steps, TransferLimits limits = {}) {
    HostPolicy policy(limits);
    const std::string host = "h:80";
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        bool crowded = false;
        switch (s.event) {
            case Event::start: policy.started(host, false); break;
            case Event::connect: policy.connected(host); break;
            case Event::unanswered: policy.connect_unanswered(host); break;
            case Event::end_clean: crowded = policy.ended(host, false, HostSign::none, s.shared); break;
            case Event::end_busy: crowded = policy.ended(host, false, HostSign::busy_answer, s.shared); break;
            case Event::end_refused: crowded = policy.ended(host, false, HostSign::connection_failed, s.shared); break;
        }
        EXPECT_EQ(policy.limit(host), s.limit);
        EXPECT_EQ(policy.running(host), s.running);
        EXPECT_EQ(crowded, s.crowded);
    }
}

TEST(HostPolicy, StartsWithTwoAndGrowsWithEveryAcceptedConnection) {
    play({{Event::start, 2, 1}, {Event::start, 2, 2}, {Event::connect, 3, 2}, {Event::connect, 4, 2},
          {Event::start, 4, 3}, {Event::connect, 5, 3}, {Event::end_clean, 5, 2}});
}

TEST(HostPolicy, ABusyAnswerAmongOthersHalvesTheRoomAndCallsForARetryAlone) {
    play({{Event::start, 2, 1},      {Event::connect, 3, 1},   {Event::start, 3, 2},
          {Event::connect, 4, 2},    {Event::start, 4, 3},     {Event::connect, 5, 3},
          {Event::start, 5, 4},      {Event::end_busy, 2, 3, true},   // half of the 4 under way
          {Event::end_clean, 2, 2},  {Event::end_clean, 2, 1},
          {Event::end_busy, 2, 0, false, false}});  // by itself on the host: its own answer
}

// A host that never accepted a connection holds dead addresses: they cost it nothing, so
// it is given more, as soon as a connection goes unanswered; once it has accepted one, a
// refusal among others is a sign of a crowd, and a slow connection is only slow.
TEST(HostPolicy, ADeadHostIsGivenMoreALiveOneShrinksAtARefusal) {
    play({{Event::start, 2, 1}, {Event::start, 2, 2}, {Event::unanswered, 3, 2}, {Event::unanswered, 4, 2},
          {Event::end_refused, 5, 1}, {Event::end_refused, 6, 0}});
    play({{Event::start, 2, 1}, {Event::connect, 3, 1}, {Event::start, 3, 2}, {Event::unanswered, 3, 2},
          {Event::start, 3, 3}, {Event::end_refused, 1, 2, true}});
}

TEST(HostPolicy, ATransferToRunAloneWaitsForTheHostAndKeepsItToItself) {
    HostPolicy policy({});
    const std::string host = "h:80";
    policy.started(host, false);
    policy.queued(host, true);
    EXPECT_FALSE(policy.may_start(host, true));   // the host is not free
    EXPECT_FALSE(policy.may_start(host, false));  // and nothing else starts before it
    policy.ended(host, false, HostSign::none, false);
    EXPECT_TRUE(policy.may_start(host, true));
    policy.started(host, true);
    EXPECT_FALSE(policy.may_start(host, false));
    EXPECT_TRUE(policy.may_start("other:80", false));  // other hosts are not held up
    policy.ended(host, true, HostSign::busy_answer, false);
    EXPECT_TRUE(policy.may_start(host, false));
}

TEST(HostPolicy, ALimitNeverPassesTheEnginesOwn) {
    HostPolicy policy({.at_once = 3, .per_host_start = 5});
    const std::string host = "h:80";
    EXPECT_EQ(policy.limit(host), 3);
    for (int i = 0; i < 10; ++i) policy.connected(host);
    EXPECT_EQ(policy.limit(host), 3);
}

}  // namespace
}  // namespace strevo
