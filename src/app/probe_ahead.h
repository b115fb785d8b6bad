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
#include <string>
#include <unordered_map>
#include <vector>

#include "results/source_lines.h"
#include "search/page_parser.h"
#include "search/stream_probe.h"

namespace strevo {

class ProbeAhead {
  public:
    // `lines` are the walk's kept lines, consulted to leave out repeats of kept addresses.
    ProbeAhead(const ResultLists& lists, const SourceLines& lines);

    // The walk is at entry i and wants its verdict, with the address family as the walk
    // last read it: starts entry i's probe if it is not under way, and the probes of the
    // entries after it that will need one as far as anyone can tell now. Then waits for
    // entry i's verdict.
    bool verdict(int i, FamilyRule family);
    // The walk goes on without a verdict for entry i (a repeat, the wrong family, checking
    // off): its early probe, if any, is dropped.
    void skip(int i);
    // Checking was turned off: every probe under way is dropped.
    void drop_all();

    // How many probes run ahead of the walk at most; 0 probes each entry only on its turn.
    static void set_lookahead(int entries);

  private:
    void start_ahead(int after, FamilyRule family);
    bool may_start(int j, FamilyRule family) const;
    void start(int j);

    const ResultLists& lists_;
    const SourceLines& lines_;
    std::vector<int>
        previous_;    // previous_[j]: the last entry before j with the same address, or 0
    int walked_ = 0;  // every entry up to this one has been decided
    std::map<int, StreamProbe> probes_;  // started and not yet taken, by entry
};

}  // namespace strevo
