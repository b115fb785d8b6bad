// The run's kept sources: one record of four fields per kept entry, held as such from the
// walk over the entries to the files. Nothing joins the fields into a text that is cut
// again, so an address keeps its commas and no field ever moves into another's place.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "results/entry_record.h"
#include "search/verdict.h"

namespace strevo {

// Upper case, without "-" and without control characters (a line break, an ESC, a C1
// control): "cctv-5+" becomes "CCTV5+".
std::string clean_channel(std::string_view channel);

// The record a kept entry is written as: the channel cleaned, with each ASCII comma made
// the full-width "，" (readers of the TXT list split a line at its first comma); the time
// and the resolution without control characters; an empty channel, time or resolution "未知". The
// address stays exactly as found.
SourceEntry kept_record(const SourceEntry& entry);

// A kept source: its record, what the media step measured of it, and its place among the
// entries found (from 1).
struct KeptSource {
    SourceEntry record;
    std::optional<MediaMeasure> media;
    int number = 0;

    bool operator==(const KeptSource&) const = default;
};

class KeptSources {
  public:
    // Whether the address was kept already, compared as a whole address with the kept
    // addresses (a prefix of a longer kept address is not a repeat).
    bool is_duplicate(std::string_view address) const;
    // Keeps the entry's record; its address counts for the repeat test from now on.
    void keep(const SourceEntry& entry, int number = 0, std::optional<MediaMeasure> media = std::nullopt);
    // In the order they were kept.
    const std::vector<KeptSource>& sources() const { return sources_; }
    std::vector<SourceEntry> records() const;
    // Leaves out the sources the best-per-channel rule did not choose.
    void keep_only(const std::vector<KeptSource>& chosen) { sources_ = chosen; }

  private:
    std::vector<KeptSource> sources_;
    std::unordered_set<std::string> addresses_;
};

// How steadily a source kept playing: how many of the last runs of the same search kept it.
using Steadiness = std::function<int(const KeptSource&)>;

// The best-per-channel rule: of each channel's sources (by their cleaned name), the `best`
// that kept playing in the most of the last runs (with a history: `steadiness`), then those
// that played fastest, ties going to the larger measured picture, then to the one found
// first; unmeasured sources count as the slowest, so without measures the first found are
// kept. Sources whose channel is 未知 are all kept: nothing says they are one channel. 0 keeps
// all. The chosen, in their order, and the entry numbers of those left out.
struct BestChoice {
    std::vector<KeptSource> chosen;
    std::vector<int> left_out;
};
BestChoice choose_best_per_channel(const std::vector<KeptSource>& sources, int best,
                                   const Steadiness& steadiness = {});

}  // namespace strevo
