#include "run/probe_ahead.h"

#include <unordered_map>
#include <utility>

#include "seams/event_loop.h"

namespace strevo {

ProbeAhead::ProbeAhead(TransferEngine& engine, const std::vector<FoundSource>& sources, const KeptSources& kept,
                       const ProbeLimits& limits, bool measure)
    : engine_(engine),
      sources_(sources),
      kept_(kept),
      limits_(limits),
      measure_(measure),
      previous_(1, 0) {
    entries_added();
    engine_.on_room([this] { fill(); });
}

void ProbeAhead::entries_added() {
    for (size_t j = previous_.size(); j <= sources_.size(); ++j) {
        int& last = last_seen_[sources_[j - 1].address];
        previous_.push_back(last);
        last = static_cast<int>(j);
    }
}

void ProbeAhead::run_ahead(FamilyRule family) {
    family_ = family;
    checking_ = true;
    fill();
}

ProbeAhead::~ProbeAhead() { engine_.on_room({}); }

ProbeVerdict ProbeAhead::verdict(int i, FamilyRule family) {
    family_ = family;
    checking_ = true;
    if (!probes_.contains(i)) start(i);
    fill();
    wait_until([&] { return probes_.at(i).verdict.has_value(); });
    return probes_.at(i).verdict.value_or(ProbeVerdict{.failure = ProbeFailure::other});  // none: the loop ended first
}

void ProbeAhead::walked_past(int i) {
    drop([&] { probes_.erase(i); });
    walked_ = i;
}

void ProbeAhead::checking_stopped() {
    checking_ = false;
    drop([&] { probes_.clear(); });
}

// A probe dropped under way frees its place, and the engine says so at once: the probes are
// not filled in while the map is being changed, nor before the walk has kept what it decided
// (a repeat of an address it keeps is never probed); its next verdict() fills them.
void ProbeAhead::drop(const std::function<void()>& erase) {
    const bool was_filling = std::exchange(filling_, true);
    erase();
    filling_ = was_filling;
}

int ProbeAhead::settled_ahead() const {
    int settled = 0;
    for (const auto& [j, probe] : probes_) settled += j > walked_ && probe.verdict ? 1 : 0;
    return settled;
}

// Starts what the engine has room for, in entry order: an entry whose host is full is
// passed over for the ones after it, and taken up again once its host has room.
void ProbeAhead::fill() {
    if (filling_ || !checking_) return;  // a verdict that comes while probes start: this fill goes on
    filling_ = true;
    for (int j = walked_ + 1; j <= entries() && engine_.has_room(); ++j) {
        if (may_start(j) && engine_.has_room_for(source(j).host_and_port)) start(j);
    }
    filling_ = false;
}

// Only once every earlier entry with the same address is decided: a kept one makes this
// entry a repeat that is never probed, a failed one leaves it a probe of its own.
bool ProbeAhead::may_start(int j) const {
    if (probes_.contains(j) || previous_[static_cast<size_t>(j)] > walked_) return false;
    return is_candidate(j);
}

bool ProbeAhead::is_candidate(int j) const {
    return (!wanted_ || wanted_(j)) && entry_fate(source(j), kept_, family_) == EntryFate::candidate;
}

void ProbeAhead::start(int j) {
    Probe& slot = probes_[j];
    slot.started = engine_.clock().now();
    slot.probe = std::make_unique<StreamCheck>(engine_, source(j), limits_, measure_);
    slot.probe->start([this, j](const ProbeVerdict& verdict) {
        const auto found = probes_.find(j);
        if (found == probes_.end()) return;
        found->second.verdict = verdict;
        waited_ += std::chrono::duration_cast<std::chrono::milliseconds>(engine_.clock().now() - found->second.started);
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
    const auto now = engine_.clock().now();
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
    for (int j = walked_ + 1; j <= entries(); ++j) {
        if (!probes_.contains(j) && is_candidate(j)) ++to_start;
    }
    const auto behind = mean * to_start / engine_.limit_in_all();
    return std::chrono::ceil<std::chrono::seconds>(std::max(under_way, behind));
}

}  // namespace strevo
