// Which found entries a run passes over before any probe, by their address: the one rule
// both the walk over the entries and the probes that run ahead of it follow.
#pragma once

#include <string_view>

#include "results/kept_sources.h"
#include "seams/search_settings.h"

namespace strevo {

enum class EntryFate {
    not_a_stream,  // empty, "#…", or with control characters
    repeat,        // the address was kept already
    other_family,  // not of the address family the run keeps
    candidate,     // kept, once its probe (when checking) says yes
};

EntryFate entry_fate(std::string_view address, const KeptSources& kept, FamilyRule family);

}  // namespace strevo
