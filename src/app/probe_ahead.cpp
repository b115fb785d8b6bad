#include "app/probe_ahead.h"

#include <algorithm>

namespace strevo {
namespace {

// Enough to keep the engine's 32 transfers busy when some hosts are at their limit.
int lookahead = 64;
// How far past the walk to look for entries to start; repeats and other families in
// between are passed over.
constexpr int scan_reach = 256;

}  // namespace

void ProbeAhead::set_lookahead(int entries) {
    lookahead = std::max(0, entries);
}

ProbeAhead::ProbeAhead(const ResultLists& lists, const SourceLines& lines)
    : lists_(lists),
      lines_(lines),
      previous_(static_cast<size_t>(lists.complete_entry_count()) + 1, 0) {
    std::unordered_map<std::string, int> last_seen;
    for (int j = 1; j <= lists.complete_entry_count(); ++j) {
        int& last = last_seen[lists.addresses[static_cast<size_t>(j - 1)]];
        previous_[static_cast<size_t>(j)] = last;
        last = j;
    }
}

bool ProbeAhead::verdict(int i, FamilyRule family) {
    if (!probes_.contains(i)) start(i);
    start_ahead(i, family);
    const bool alive = probes_.at(i).verdict();
    probes_.erase(i);
    walked_ = i;
    return alive;
}

void ProbeAhead::skip(int i) {
    probes_.erase(i);
    walked_ = i;
}

void ProbeAhead::drop_all() {
    probes_.clear();
}

void ProbeAhead::start_ahead(int after, FamilyRule family) {
    const int last = std::min(lists_.complete_entry_count(), after + scan_reach);
    for (int j = after + 1; j <= last && static_cast<int>(probes_.size()) <= lookahead; ++j) {
        if (may_start(j, family)) start(j);
    }
}

// Only once every earlier entry with the same address is decided: a kept one makes this
// entry a repeat that is never probed, a failed one leaves it a probe of its own.
bool ProbeAhead::may_start(int j, FamilyRule family) const {
    if (probes_.contains(j) || previous_[static_cast<size_t>(j)] > walked_) return false;
    const std::string& address = lists_.addresses[static_cast<size_t>(j - 1)];
    return is_stream_address(address) && !lines_.is_duplicate(address) &&
           fits_family(address, family);
}

void ProbeAhead::start(int j) {
    probes_.emplace(j, StreamProbe::start(lists_.addresses[static_cast<size_t>(j - 1)]));
}

}  // namespace strevo
