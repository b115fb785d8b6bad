// An entry of the result pages and what became of it: its record as the site showed it, the
// rules that pass an entry over before any probe, and the row the report says of it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "search/found_source.h"
#include "search/page_parser.h"
#include "search/verdict.h"
#include "seams/search_settings.h"

namespace strevo {

class KeptSources;

// One found live source, as the site shows it.
struct SourceEntry {
    std::string channel;
    std::string address;
    std::string checked_at;  // the site's verification time, up to its first blank
    std::string resolution;  // "未知" when the page gave none

    bool operator==(const SourceEntry&) const = default;
};

// Entry i of the lists cut from the page, 1-based, for i up to complete_entry_count().
SourceEntry found_entry(const ResultLists& lists, int i);

// The found source of each complete entry, read once: index i - 1 for entry i.
std::vector<FoundSource> found_sources(const ResultLists& lists);

// An IPv6 literal host is written in square brackets; anything else counts as IPv4.
bool fits_family(const FoundSource& source, FamilyRule rule);

// Which found entries a run passes over before any probe, by their address: the one rule
// both the walk over the entries and the probes that run ahead of it follow.
enum class EntryFate {
    not_a_stream,  // empty, "#…", or with control characters
    repeat,        // the address was kept already
    other_family,  // not of the address family the run keeps
    candidate,     // kept, once its probe (when checking) says yes
};

EntryFate entry_fate(const FoundSource& source, const KeptSources& kept, FamilyRule family);

enum class EntryOutcome {
    kept,          // 保留
    repeat,        // 重复: the address was kept already
    other_family,  // 类型不符: not of the address family the run keeps
    dead,          // 无效: the probe said no
    skipped,       // 跳过: not a stream address
    not_chosen,    // 落选: kept, but others of its channel played better (best per channel)
    not_in_lineup,  // 不在清单: its name is no channel of the lineup
    no_source,      // 无源: a lineup channel that kept no source (a row of its own, no entry)
};

// What the report says of an entry passed over before any probe; kept for a candidate.
EntryOutcome outcome_of(EntryFate fate);

// Why an entry was skipped.
enum class SkipCause { none, not_a_stream };

// A row of the run's report: one entry found and what the run did with it.
struct EntryReport {
    int number = 0;  // among the entries found, from 1
    int page = 0;    // the result page it was found on, from 1
    SourceEntry entry;
    EntryOutcome outcome = EntryOutcome::kept;
    SkipCause skip_cause = SkipCause::none;
    std::optional<ProbeVerdict> probe;  // when it was probed
    int best_per_channel = 0;           // not_chosen: how many of its channel were kept
};

}  // namespace strevo
