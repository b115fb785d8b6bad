// Whether a stream address answers, decided by what the address looks like (letters
// compared with case): ".m3u" — the playlist must arrive within the 1-second phase
// time-outs and contain "#EXTM3U"; else ".flv" — a HEAD request must answer 200; else the
// address must open (http, https or ftp; any answer of the server counts).
#pragma once

#include <string_view>

#include "net/transfer_engine.h"

namespace strevo {

bool stream_is_valid(std::string_view address);

// A probe under way, so that many can run at once; its verdict is taken once, and a probe
// whose verdict is never taken is cancelled.
class StreamProbe {
  public:
    StreamProbe() = default;
    static StreamProbe start(std::string_view address);

    // Waits for the answer (the window stays alive meanwhile).
    bool verdict();

  private:
    enum class Kind { playlist, flash_video, plain };
    StreamProbe(Kind kind, PendingTransfer transfer)
        : kind_(kind), transfer_(std::move(transfer)) {}

    Kind kind_ = Kind::plain;
    PendingTransfer transfer_;
    bool needs_transfer_ = true;  // false: nothing to test with, the address passes
};

}  // namespace strevo
