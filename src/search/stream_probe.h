// Whether a stream address answers, decided by its kind (found_source.h): a playlist must
// arrive within the phase time-outs (a second each) and start with "#EXTM3U"
// (media/hls_playlist.h has the rule); a Flash video must answer 200 to a HEAD request; any
// other address must open (http, https or ftp; any answer of the server counts).
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "net/probe_transfer.h"
#include "net/transfer_engine.h"
#include "search/check_transfer.h"
#include "search/found_source.h"
#include "search/verdict.h"

namespace strevo {

// A probe under way on an engine, so that many run at once. Its verdict goes to the caller's
// function once known; a probe destroyed before that is cancelled.
class StreamProbe {
  public:
    using OnVerdict = std::function<void(const ProbeVerdict&)>;

    StreamProbe(TransferEngine& engine, FoundSource source, const ProbeLimits& limits = {});
    StreamProbe(TransferEngine& engine, std::string_view address, const ProbeLimits& limits = {});
    StreamProbe(const StreamProbe&) = delete;
    StreamProbe& operator=(const StreamProbe&) = delete;

    // Starts the probe. A no that came with a sign of a crowded host is not taken as it is:
    // the probe runs once more, alone on its host, and that answer decides, as it would have
    // for a probe that ran by itself. The verdict may come before start returns, when there
    // is nothing to send.
    void start(OnVerdict on_verdict);

  private:
    Transfer prepare() const;
    Transfer prepare_for_kind() const;
    ProbeVerdict judge(const TransferResult& result) const;

    FoundSource source_;
    ProbeLimits limits_;
    CheckTransfer transfer_;
};

}  // namespace strevo
