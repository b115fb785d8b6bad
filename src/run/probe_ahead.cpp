#include "run/probe_ahead.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "run/entry_rules.h"

namespace strevo {
namespace {

// How far past the walk to look for entries to start; repeats and other families in
// between are passed over.
constexpr int scan_reach = 256;

}  // namespace

ProbeAhead::ProbeAhead(TransferEngine& engine, const ResultLists& lists, const KeptSources& kept,
                       int lookahead)
    : engine_(engine),
      lists_(lists),
      kept_(kept),
      lookahead_(std::max(0, lookahead)),
      previous_(static_cast<size_t>(lists.complete_entry_count()) + 1, 0) {
    std::unordered_map<std::string, int> last_seen;
    for (int j = 1; j <= lists.complete_entry_count(); ++j) {
        int& last = last_seen[lists.addresses[static_cast<size_t>(j - 1)]];
        previous_[static_cast<size_t>(j)] = last;
        last = j;
    }
}

ProbeVerdict ProbeAhead::verdict(int i, FamilyRule family) {
    if (!probes_.contains(i)) start(i);
    start_ahead(i, family);
    const ProbeVerdict verdict = probes_.at(i).verdict();
    probes_.erase(i);
    return verdict;
}

void ProbeAhead::walked_past(int i) {
    probes_.erase(i);
    walked_ = i;
}

void ProbeAhead::checking_stopped() {
    probes_.clear();
}

void ProbeAhead::start_ahead(int after, FamilyRule family) {
    const int last = std::min(lists_.complete_entry_count(), after + scan_reach);
    for (int j = after + 1; j <= last && static_cast<int>(probes_.size()) <= lookahead_; ++j) {
        if (may_start(j, family)) start(j);
    }
}

// Only once every earlier entry with the same address is decided: a kept one makes this
// entry a repeat that is never probed, a failed one leaves it a probe of its own.
bool ProbeAhead::may_start(int j, FamilyRule family) const {
    if (probes_.contains(j) || previous_[static_cast<size_t>(j)] > walked_) return false;
    return entry_fate(lists_.addresses[static_cast<size_t>(j - 1)], kept_, family) == EntryFate::candidate;
}

void ProbeAhead::start(int j) {
    probes_.emplace(j, StreamProbe::start(engine_, lists_.addresses[static_cast<size_t>(j - 1)]));
}

}  // namespace strevo
