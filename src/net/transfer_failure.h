// What a transfer's end means, decided in one place: the probe's verdict, the report's reason,
// the run's boxes and the per-host policy all read a transfer's result through classify.
#pragma once

#include <string_view>

namespace strevo {

struct TransferResult;

enum class TransferFailure {
    none,                // it ended as it should (an early end on purpose included)
    refused,             // nothing listens there
    not_accepted,        // the connection was not accepted in time
    no_answer,           // connected, but no answer came in time
    timed_out,           // a pause longer than allowed in the middle of an answer
    unresolved,          // the host name is not known
    tls,                 // the TLS handshake failed (certificates are not checked)
    closed,              // the connection was closed or reset without a whole answer
    cut_short,           // the answer ended before the length it announced
    too_many_redirects,
    too_slow,            // its deadline passed, or it delivered less than its least rate
    too_large,           // the body passed the limit
    headers_too_large,   // the header block passed the limit
    unsupported_scheme,  // rtsp, rtmp, udp…: not a scheme the transfer may use
    other,
};

TransferFailure classify(const TransferResult& result);

// In words, for a log or a test: "connection refused", "timed out", …; empty for none.
std::string_view describe(TransferFailure failure);

// A sign about the host rather than the address: the connection was refused, dropped or not
// accepted in time.
bool is_connection_failure(TransferFailure failure);

}  // namespace strevo
