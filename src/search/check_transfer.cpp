#include "search/check_transfer.h"

namespace strevo {

CheckTransfer::~CheckTransfer() {
    if (under_way_ != 0) engine_.cancel(under_way_);
}

void CheckTransfer::send(Prepare prepare, Failed failed, Done done) {
    prepare_ = std::move(prepare);
    failed_ = std::move(failed);
    done_ = std::move(done);
    send_once(false);
}

void CheckTransfer::send_once(bool alone) {
    Transfer transfer = prepare_();
    transfer.alone_on_host = alone;
    const TransferEngine::Id id = engine_.start(std::move(transfer), [this, alone](TransferResult result) {
        under_way_ = 0;
        if (!alone && result.crowded && failed_(result)) {
            send_once(true);
            return;
        }
        // Taken out first: the call may send the next request, which sets new ones.
        const Done done = std::move(done_);
        done(std::move(result));
    });
    // A transfer that could not even start has ended, and told its end, already.
    if (!engine_.finished(id)) under_way_ = id;
}

}  // namespace strevo
