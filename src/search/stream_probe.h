// Whether a stream address answers, decided by what the address looks like (letters
// compared with case): ".m3u" — the playlist must arrive within the 1-second phase
// time-outs and contain "#EXTM3U"; else ".flv" — a HEAD request must answer 200; else the
// address must open (http, https or ftp; any answer of the server counts).
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "net/transfer_engine.h"

namespace strevo {

// Why a probe said no.
enum class ProbeFailure {
    none,
    refused,             // nothing listens there
    timed_out,
    unresolved,          // the host name is not known
    tls,                 // the TLS handshake failed (certificates are not checked)
    http_status,         // an answer, but not the one wanted (the status says which)
    not_playlist,        // an answer without "#EXTM3U"
    unsupported_scheme,  // rtsp, rtmp, udp…: not a scheme a probe opens
    closed,              // the connection was closed or reset without an answer
    too_many_redirects,
    too_slow,
    too_large,
    other,
};

struct ProbeVerdict {
    bool alive = false;
    ProbeFailure failure = ProbeFailure::none;
    long status = 0;                    // the answer's status, 0 without one
    std::chrono::milliseconds took{0};  // of the transfer that decided
};

bool stream_is_valid(std::string_view address);

// A probe under way, so that many can run at once; its verdict is taken once, and a probe
// whose verdict is never taken is cancelled.
class StreamProbe {
  public:
    StreamProbe() = default;
    static StreamProbe start(TransferEngine& engine, std::string_view address);

    // Waits for the answer (the window stays alive meanwhile). A no that came with a sign
    // of a crowded host is not taken as it is: the probe runs once more, alone on its host,
    // and that answer decides, as it would have for a probe that ran by itself.
    ProbeVerdict verdict();

  private:
    enum class Kind { playlist, flash_video, plain };
    StreamProbe(TransferEngine& engine, std::string_view address, Kind kind);

    Transfer prepare() const;
    ProbeVerdict judge(TransferResult result) const;

    TransferEngine* engine_ = nullptr;
    std::string address_;
    Kind kind_ = Kind::plain;
    PendingTransfer transfer_;
    bool needs_transfer_ = true;  // false: nothing to test with, the address passes
};

}  // namespace strevo
