// One request of a stream check on the engine. An answer that failed with a sign of a
// crowded host (a busy answer, or a connection refused or dropped by a host that took
// others) says more about the crowd than about the address: the request runs once more,
// alone on its host, and that answer counts, as it would have for a check that ran by itself.
#pragma once

#include <functional>

#include "net/transfer_engine.h"

namespace strevo {

class CheckTransfer {
  public:
    using Prepare = std::function<Transfer()>;
    using Failed = std::function<bool(const TransferResult&)>;
    using Done = std::function<void(TransferResult)>;

    explicit CheckTransfer(TransferEngine& engine) : engine_(engine) {}
    ~CheckTransfer();
    CheckTransfer(const CheckTransfer&) = delete;
    CheckTransfer& operator=(const CheckTransfer&) = delete;

    TransferEngine& engine() const { return engine_; }

    // Sends what `prepare` makes; `failed` says whether an answer is a failure. The deciding
    // answer goes to `done`, which may send the next request. A transfer under way when this
    // is destroyed is cancelled.
    void send(Prepare prepare, Failed failed, Done done);

  private:
    void send_once(bool alone);

    TransferEngine& engine_;
    Prepare prepare_;
    Failed failed_;
    Done done_;
    TransferEngine::Id under_way_ = 0;
};

}  // namespace strevo
