/*
 * Maps a transfer's failure onto the failure a stream check reports, merging causes a check does
 * not tell apart.
 */
#include "search/verdict.h"

namespace strevo {

ProbeFailure probe_failure_of(TransferFailure failure) {
    switch (failure) {
        case TransferFailure::none: return ProbeFailure::none;
        case TransferFailure::refused: return ProbeFailure::refused;
        // Not accepted, no answer and timed out all report as timed_out.
        case TransferFailure::not_accepted:
        case TransferFailure::no_answer:
        case TransferFailure::timed_out: return ProbeFailure::timed_out;
        case TransferFailure::unresolved: return ProbeFailure::unresolved;
        case TransferFailure::tls: return ProbeFailure::tls;
        case TransferFailure::closed: return ProbeFailure::closed;
        case TransferFailure::cut_short: return ProbeFailure::cut_short;
        case TransferFailure::too_many_redirects: return ProbeFailure::too_many_redirects;
        case TransferFailure::too_slow: return ProbeFailure::too_slow;
        // The body and the header size limits both report as too_large.
        case TransferFailure::too_large:
        case TransferFailure::headers_too_large: return ProbeFailure::too_large;
        case TransferFailure::unsupported_scheme: return ProbeFailure::unsupported_scheme;
        // other, and any value outside the cases, reports as other.
        case TransferFailure::other: break;
    }
    return ProbeFailure::other;
}

}  // namespace strevo
