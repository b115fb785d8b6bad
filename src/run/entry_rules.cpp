/*
 * Decides an entry's fate from its address alone: stream form first, then repeat, then family; the
 * first failure decides.
 */
#include "run/entry_rules.h"

namespace strevo {

EntryFate entry_fate(std::string_view address, const KeptSources& kept, FamilyRule family) {
    if (!is_stream_address(address)) return EntryFate::not_a_stream;
    if (kept.is_duplicate(address)) return EntryFate::repeat;
    if (!fits_family(address, family)) return EntryFate::other_family;
    return EntryFate::candidate;
}

}  // namespace strevo
