/*
 * Keeps one Host record per host key and moves its counts as the engine reports each step of a
 * transfer; may_start reads those counts. Any step creates the record on first mention, while
 * may_start, limit and running only look it up. The limit grows by one with each accepted
 * connection, up to at_once, and halves at a sign of overload from a shared host.
 */
#include "net/host_policy.h"

#include <algorithm>

namespace strevo {

// Both limits are at least 1, and the start never exceeds at_once: at_once 0 with per_host_start 5
// gives 1 and 1.
HostPolicy::HostPolicy(TransferLimits limits)
    : limits_{std::max(1, limits.at_once), std::clamp(limits.per_host_start, 1, std::max(1, limits.at_once))} {}

HostPolicy::Host& HostPolicy::host(const std::string& key) {
    // try_emplace leaves an existing record untouched, so only a new host starts at
    // per_host_start.
    return hosts_.try_emplace(key, Host{.limit = limits_.per_host_start}).first->second;
}

const HostPolicy::Host* HostPolicy::find(const std::string& key) const {
    const auto found = hosts_.find(key);
    return found == hosts_.end() ? nullptr : &found->second;
}

// The limit never grows past the engine's own.
void HostPolicy::grow(Host& h) const { h.limit = std::min(limits_.at_once, h.limit + 1); }

bool HostPolicy::may_start(const std::string& key, bool alone) const {
    const Host* h = find(key);
    if (h == nullptr) return true;
    // A transfer running alone blocks every other start until left or ended clears it.
    if (h->alone_running) return false;
    if (alone) return h->running == 0;
    // A transfer waiting to run alone keeps new ordinary ones off, so the host empties for it.
    return h->alone_waiting == 0 && h->running < h->limit;
}

void HostPolicy::queued(const std::string& key, bool alone) {
    Host& h = host(key);
    if (alone) ++h.alone_waiting;
}

void HostPolicy::dequeued(const std::string& key, bool alone) {
    Host& h = host(key);
    if (alone) --h.alone_waiting;
}

void HostPolicy::started(const std::string& key, bool alone) {
    Host& h = host(key);
    ++h.running;
    if (alone) {
        --h.alone_waiting;
        h.alone_running = true;
    }
}

void HostPolicy::connected(const std::string& key) {
    Host& h = host(key);
    grow(h);
    h.accepted_any = true;
}

void HostPolicy::connect_unanswered(const std::string& key) {
    Host& h = host(key);
    if (!h.accepted_any) grow(h);
}

bool HostPolicy::ended(const std::string& key, bool alone, HostSign sign, bool shared) {
    Host& h = host(key);
    bool crowded = false;
    if (sign == HostSign::connection_failed && !h.accepted_any) {
        grow(h);  // a dead address: it takes nothing from the host
    } else if (sign != HostSign::none && shared) {
        crowded = true;
        // running still counts this transfer, because left comes after: 5 running gives a limit of
        // 2, and 1 running gives 1.
        h.limit = std::max(1, h.running / 2);  // half of what ran when the sign came, itself included
    }
    left(key, alone);
    return crowded;
}

void HostPolicy::left(const std::string& key, bool alone) {
    Host& h = host(key);
    --h.running;
    if (alone) h.alone_running = false;
}

int HostPolicy::limit(const std::string& key) const {
    const Host* h = find(key);
    // An unknown host is not added; it reports the starting limit.
    return h == nullptr ? limits_.per_host_start : h->limit;
}

int HostPolicy::running(const std::string& key) const {
    const Host* h = find(key);
    return h == nullptr ? 0 : h->running;
}

}  // namespace strevo
