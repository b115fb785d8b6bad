// Probes that run ahead of the run's walk over its entries.
//
// The walk visits the entries in order and takes each entry's verdict when its turn comes;
// meanwhile the probes of the entries after it are under way, as many as the network
// engine's limits allow, however far ahead they lie: a slow address at the walk's place holds
// up only its own verdict, and the run waits for its slowest probes about once, not for each
// in turn. Only verdicts are kept of probes the walk has not reached yet; handles and buffers
// exist for the transfers under way alone, so memory follows the limits, not the entries.
//
// What the walk decides is what a one-at-a-time walk would decide: an address is probed as
// often as such a walk would probe it (a repeat of a kept address never, a repeat of an
// address that failed once its earlier verdict is known), and an early probe that the walk
// ends up not needing is simply dropped.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "results/kept_sources.h"
#include "search/found_source.h"
#include "search/stream_check.h"

namespace strevo {

class ProbeAhead {
  public:
    // `sources` are the entries' found sources (entry i at i - 1); `kept` are the walk's kept
    // sources, consulted to leave out repeats of kept addresses; `measure`: each check
    // follows the stream to its media too.
    ProbeAhead(TransferEngine& engine, const std::vector<FoundSource>& sources, const KeptSources& kept,
               const ProbeLimits& limits, bool measure);
    ~ProbeAhead();
    ProbeAhead(const ProbeAhead&) = delete;
    ProbeAhead& operator=(const ProbeAhead&) = delete;

    // The walk is at entry i and wants its verdict, with the address family as the walk
    // last read it: starts entry i's probe if it is not under way, and the probes of the
    // entries after it that will need one as far as anyone can tell now, as far as the
    // engine has room. Then waits for entry i's verdict. Meanwhile every place that frees up
    // (a probe ends, or its transfer starts waiting, or moves on to its media) is filled at once.
    ProbeVerdict verdict(int i, FamilyRule family);
    // The walk has decided entry i: an early probe of it that was not taken is dropped.
    void walked_past(int i);
    // Checking was turned off: every probe under way is dropped.
    void checking_stopped();

    // For a walk over entries that keep coming (a lineup's searches, one after another):
    // the sources appended since the last call count from now on.
    void entries_added();
    // Starts what the engine has room for now, with the address family as last read, and
    // returns without waiting: the probes run while the next pages are fetched.
    void run_ahead(FamilyRule family);
    // Only entries this says yes to are ever probed ahead (by default every entry).
    void only(std::function<bool(int)> wanted) { wanted_ = std::move(wanted); }

    // Entries after the walk's place whose verdict is known already.
    int settled_ahead() const;
    // Called each time a verdict comes in, as the walk waits.
    void on_settled(std::function<void()> call) { on_settled_ = std::move(call); }
    // How long the probes still to come will take, as the waits under way and those behind
    // suggest, on the engine's clock: none before a probe has ended.
    std::optional<std::chrono::seconds> time_left() const;

  private:
    struct Probe {
        std::unique_ptr<StreamCheck> probe;
        std::optional<ProbeVerdict> verdict;
        TimePoint started{};
    };
    void fill();
    void drop(const std::function<void()>& erase);
    bool may_start(int j) const;
    bool is_candidate(int j) const;
    const FoundSource& source(int j) const { return sources_[static_cast<size_t>(j - 1)]; }
    // The entries counted so far (entries_added() counts those appended since).
    int entries() const { return static_cast<int>(previous_.size()) - 1; }
    void start(int j);

    TransferEngine& engine_;
    const std::vector<FoundSource>& sources_;
    const KeptSources& kept_;
    ProbeLimits limits_;
    bool measure_;
    FamilyRule family_ = FamilyRule::all;  // as the walk last read it
    std::vector<int> previous_;  // previous_[j]: the last entry before j with the same address, or 0
    int walked_ = 0;                  // every entry up to this one has been decided
    bool filling_ = false;
    bool checking_ = true;  // off from checking_stopped() to the walk's next verdict()
    std::function<void()> on_settled_;
    std::chrono::milliseconds waited_{0};  // by the probes that have ended
    int ended_ = 0;
    std::map<int, Probe> probes_;  // started and not yet walked past, by entry
    std::unordered_map<std::string, int> last_seen_;  // each address's last entry so far
    std::function<bool(int)> wanted_;
};

}  // namespace strevo
