// Probes that run ahead of the run's walk over its entries.
//
// The walk visits the entries in order and takes each entry's verdict when its turn comes;
// meanwhile the probes of the entries after it are already under way (as many as the
// network engine's limits allow), so a run waits for its slowest probes about once, not for
// each of them in turn. What the walk decides is what a one-at-a-time walk would decide:
// an address is probed as often as such a walk would probe it (a repeat of a kept address
// never, a repeat of an address that failed once its earlier verdict is known), and an
// early probe that the walk ends up not needing is simply dropped.
#pragma once

#include <map>
#include <vector>

#include "results/kept_sources.h"
#include "search/page_parser.h"
#include "search/stream_probe.h"

namespace strevo {

class ProbeAhead {
  public:
    // `kept` are the walk's kept sources, consulted to leave out repeats of kept addresses;
    // at most `lookahead` probes run ahead of the walk (0: each entry is probed on its turn).
    ProbeAhead(TransferEngine& engine, const ResultLists& lists, const KeptSources& kept, int lookahead);

    // The walk is at entry i and wants its verdict, with the address family as the walk
    // last read it: starts entry i's probe if it is not under way, and the probes of the
    // entries after it that will need one as far as anyone can tell now. Then waits for
    // entry i's verdict.
    ProbeVerdict verdict(int i, FamilyRule family);
    // The walk has decided entry i: an early probe of it that was not taken is dropped.
    void walked_past(int i);
    // Checking was turned off: every probe under way is dropped.
    void checking_stopped();

  private:
    void start_ahead(int after, FamilyRule family);
    bool may_start(int j, FamilyRule family) const;
    void start(int j);

    TransferEngine& engine_;
    const ResultLists& lists_;
    const KeptSources& kept_;
    int lookahead_;
    std::vector<int>
        previous_;    // previous_[j]: the last entry before j with the same address, or 0
    int walked_ = 0;  // every entry up to this one has been decided
    std::map<int, StreamProbe> probes_;  // started and not yet taken, by entry
};

}  // namespace strevo
