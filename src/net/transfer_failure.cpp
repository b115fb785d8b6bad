/*
 * Turns a transfer's result into one TransferFailure and into words for it. classify looks first
 * at how the engine ended the transfer, and reads the libcurl code only when the engine did not
 * end it, so the engine's own end outranks whatever code libcurl left. An end on purpose
 * short-circuits both to none. describe and is_connection_failure read only the value classify
 * gave.
 */
#include "net/transfer_failure.h"

#include "net/curl_transfer.h"

namespace strevo {
namespace {

// Maps an end the engine made to a failure; none and on_purpose leave the switch and give none,
// though classify never sends on_purpose here.
TransferFailure engine_end_failure(const TransferResult& result) {
    switch (result.ended_by) {
        case EngineEnd::not_accepted: return TransferFailure::not_accepted;
        // A pause before any answer is no answer; a pause inside one is a stall.
        case EngineEnd::pause: return result.answered() ? TransferFailure::timed_out : TransferFailure::no_answer;
        // A deadline that passed before any answer is a time-out; during one, too slow an answer.
        case EngineEnd::past_deadline:
            // Before any answer, the failure names how far the transfer got: connected but no
            // answer yet gives no_answer, not yet connected gives not_accepted.
            return result.answered()   ? TransferFailure::too_slow
                   : result.connected ? TransferFailure::no_answer
                                      : TransferFailure::not_accepted;
        case EngineEnd::below_rate: return TransferFailure::too_slow;
        case EngineEnd::body_limit: return TransferFailure::too_large;
        case EngineEnd::header_limit: return TransferFailure::headers_too_large;
        case EngineEnd::none:
        case EngineEnd::on_purpose: break;
    }
    return TransferFailure::none;
}

TransferFailure curl_failure(const TransferResult& result) {
    switch (result.code) {
        case CURLE_OK: return TransferFailure::none;
        case CURLE_COULDNT_CONNECT: return TransferFailure::refused;
        // libcurl's own time-out is split the same way, by whether the connection was made.
        case CURLE_OPERATION_TIMEDOUT:
            return result.connected ? TransferFailure::no_answer : TransferFailure::not_accepted;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return TransferFailure::unresolved;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION: return TransferFailure::tls;
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR: return TransferFailure::closed;
        case CURLE_PARTIAL_FILE: return TransferFailure::cut_short;
        case CURLE_TOO_MANY_REDIRECTS: return TransferFailure::too_many_redirects;
        case CURLE_UNSUPPORTED_PROTOCOL: return TransferFailure::unsupported_scheme;
        // Any code not listed here counts as other.
        default: return TransferFailure::other;
    }
}

}  // namespace

TransferFailure classify(const TransferResult& result) {
    // An end on purpose counts as success whatever code libcurl left, so it is tested before
    // anything else.
    if (result.ended_by == EngineEnd::on_purpose) return TransferFailure::none;
    if (result.ended_by != EngineEnd::none) return engine_end_failure(result);
    return curl_failure(result);
}

std::string_view describe(TransferFailure failure) {
    switch (failure) {
        case TransferFailure::none: return {};
        case TransferFailure::refused: return "connection refused";
        case TransferFailure::not_accepted: return "connection not accepted in time";
        case TransferFailure::no_answer: return "no answer in time";
        case TransferFailure::timed_out: return "timed out";
        case TransferFailure::unresolved: return "host name not resolved";
        case TransferFailure::tls: return "TLS failure";
        case TransferFailure::closed: return "closed without an answer";
        case TransferFailure::cut_short: return "answer cut short";
        case TransferFailure::too_many_redirects: return "too many redirects";
        case TransferFailure::too_slow: return "answer too slow";
        case TransferFailure::too_large: return "answer too large";
        case TransferFailure::headers_too_large: return "headers too large";
        case TransferFailure::unsupported_scheme: return "scheme not supported";
        // other, like any value outside the enum, falls through to the generic wording.
        case TransferFailure::other: break;
    }
    return "network error";
}

bool is_connection_failure(TransferFailure failure) {
    // Only these three count: unresolved, tls or timed_out results do not.
    return failure == TransferFailure::refused || failure == TransferFailure::closed ||
           failure == TransferFailure::not_accepted;
}

}  // namespace strevo
