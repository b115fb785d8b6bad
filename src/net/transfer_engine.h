// The one engine every transfer of the program runs on: a libcurl multi handle, driven on
// the window's thread by the program's waits (see text/event_pump.h). A request function
// starts its transfer and waits for it; the wait keeps the window alive, so the run's code
// reads as a straight sequence while many transfers can be under way at once.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "net/curl_transfer.h"
#include "seams/event_pump.h"

namespace strevo {

struct TransferLimits {
    int at_once = 32;   // transfers under way at the same time
    int per_host = 6;   // of those, to one host and port
};

class TransferEngine : public BackgroundWork {
public:
    using Id = std::uint64_t;

    // The program's engine, installed as the background work of every wait on first use.
    static TransferEngine& instance();

    TransferEngine();
    ~TransferEngine() override;
    TransferEngine(const TransferEngine&) = delete;
    TransferEngine& operator=(const TransferEngine&) = delete;

    // Queues the transfer; it starts as soon as the limits allow, and its time-outs count
    // from then.
    Id start(Transfer transfer);
    bool finished(Id id) const;
    // Waits for the transfer (the window stays alive meanwhile) and hands over its result.
    TransferResult take(Id id);
    // Stops the transfer if it is still under way and forgets it.
    void cancel(Id id);

    void set_limits(TransferLimits limits);
    TransferLimits limits() const { return limits_; }

    bool busy() const override;
    void advance() override;
    void wait_for_activity(std::chrono::milliseconds at_most) override;

    struct Job;  // one transfer and what it has delivered so far

private:
    void start_queued();
    void collect_finished();
    void finish(Job& job, CURLcode code);
    void activate(Job& job);

    struct MultiCloser {
        void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
    };
    std::unique_ptr<CURLM, MultiCloser> multi_;
    TransferLimits limits_;
    Id next_id_ = 1;
    std::map<Id, std::unique_ptr<Job>> jobs_;
    std::deque<Id> queued_;
    int running_ = 0;
    std::map<std::string, int> running_per_host_;
};

// Runs one transfer to its end, the window alive meanwhile.
TransferResult run_transfer(Transfer transfer);

// A transfer under way whose result is taken later; cancelled if it never is.
class PendingTransfer {
public:
    PendingTransfer() = default;
    explicit PendingTransfer(Transfer transfer);
    PendingTransfer(PendingTransfer&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
    PendingTransfer& operator=(PendingTransfer&& other) noexcept;
    ~PendingTransfer();

    bool started() const { return id_ != 0; }
    // Waits for the result and hands it over; a second call gives an empty result.
    TransferResult take();

private:
    TransferEngine::Id id_ = 0;
};

}  // namespace strevo
