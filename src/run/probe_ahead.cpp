#include "run/probe_ahead.h"

#include <unordered_map>

#include "net/url.h"
#include "run/entry_rules.h"
#include "seams/event_loop.h"

namespace strevo {

ProbeAhead::ProbeAhead(TransferEngine& engine, const ResultLists& lists, const KeptSources& kept,
                       const ProbeLimits& limits, bool measure)
    : engine_(engine),
      lists_(lists),
      kept_(kept),
      limits_(limits),
      measure_(measure),
      previous_(1, 0),
      hosts_(1) {
    entries_added();
}

void ProbeAhead::entries_added() {
    for (int j = static_cast<int>(previous_.size()); j <= lists_.complete_entry_count(); ++j) {
        const std::string& address = lists_.addresses[static_cast<size_t>(j - 1)];
        int& last = last_seen_[address];
        previous_.push_back(last);
        last = j;
        hosts_.push_back(host_and_port(address));
    }
}

void ProbeAhead::run_ahead(FamilyRule family) {
    family_ = family;
    fill();
}

ProbeVerdict ProbeAhead::verdict(int i, FamilyRule family) {
    family_ = family;
    if (!probes_.contains(i)) start(i);
    fill();
    wait_until([&] { return probes_.at(i).verdict.has_value(); });
    return probes_.at(i).verdict.value_or(ProbeVerdict{.failure = ProbeFailure::other});  // none: the loop ended first
}

void ProbeAhead::walked_past(int i) {
    probes_.erase(i);
    walked_ = i;
}

void ProbeAhead::checking_stopped() { probes_.clear(); }

int ProbeAhead::settled_ahead() const {
    int settled = 0;
    for (const auto& [j, probe] : probes_) settled += j > walked_ && probe.verdict ? 1 : 0;
    return settled;
}

// Starts what the engine has room for, in entry order: an entry whose host is full is
// passed over for the ones after it, and taken up again once its host has room.
void ProbeAhead::fill() {
    if (filling_) return;  // a verdict that comes while probes start: this fill goes on
    filling_ = true;
    for (int j = walked_ + 1; j < static_cast<int>(previous_.size()) && engine_.has_room(); ++j) {
        if (may_start(j) && engine_.has_room_for(hosts_[static_cast<size_t>(j)])) start(j);
    }
    filling_ = false;
}

// Only once every earlier entry with the same address is decided: a kept one makes this
// entry a repeat that is never probed, a failed one leaves it a probe of its own.
bool ProbeAhead::may_start(int j) const {
    if (probes_.contains(j) || previous_[static_cast<size_t>(j)] > walked_) return false;
    if (wanted_ && !wanted_(j)) return false;
    return entry_fate(lists_.addresses[static_cast<size_t>(j - 1)], kept_, family_) == EntryFate::candidate;
}

void ProbeAhead::start(int j) {
    Probe& slot = probes_[j];
    slot.started = std::chrono::steady_clock::now();
    slot.probe = std::make_unique<StreamCheck>(engine_, lists_.addresses[static_cast<size_t>(j - 1)], limits_, measure_);
    slot.probe->start([this, j](const ProbeVerdict& verdict) {
        const auto found = probes_.find(j);
        if (found == probes_.end()) return;
        found->second.verdict = verdict;
        waited_ += std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                         found->second.started);
        ++ended_;
        fill();
        if (on_settled_) on_settled_();
    });
}

// A probe under way ends about when the ended ones did; one that has taken longer than that
// is waiting for an address that does not answer, and ends at its time-out. Those still to
// start take, at the engine's pace, what the ended ones took on average.
std::optional<std::chrono::seconds> ProbeAhead::time_left() const {
    if (ended_ == 0) return std::nullopt;
    const auto now = std::chrono::steady_clock::now();
    const auto mean = waited_ / ended_;
    const auto expected = std::min(limits_.longest_wait(), mean * 2);
    std::chrono::milliseconds under_way{0};
    for (const auto& [j, probe] : probes_) {
        if (j <= walked_ || probe.verdict) continue;
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - probe.started);
        const auto ends_after = elapsed < expected ? expected : limits_.longest_wait();
        under_way = std::max(under_way, ends_after - elapsed);
    }
    int to_start = 0;
    for (int j = walked_ + 1; j < static_cast<int>(previous_.size()); ++j) {
        if (!probes_.contains(j) && (!wanted_ || wanted_(j)) &&
            entry_fate(lists_.addresses[static_cast<size_t>(j - 1)], kept_, family_) == EntryFate::candidate)
            ++to_start;
    }
    const auto behind = mean * to_start / engine_.limit_in_all();
    return std::chrono::ceil<std::chrono::seconds>(std::max(under_way, behind));
}

}  // namespace strevo
