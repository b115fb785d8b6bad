// The engine transfers run on: a libcurl multi handle, driven on the window's thread by the
// program's waits (see seams/event_pump.h). A search run owns one, with the limits its
// caller chose; a request function starts its transfer and waits for it, and the wait keeps
// the window alive, so the run's code reads as a straight sequence while many transfers are
// under way at once. An engine is driven by every wait for as long as it exists, so the
// transfers of a run go on while a nested run (a click during a wait) waits for its own.
//
// How many transfers go to one host and port at once adapts to what the host shows, the way
// TCP finds the room a path has: it starts low, grows with every connection the host
// accepts, and halves at a sign of overload while others were under way to the same host.
// The signs: a busy answer (503, 429); and, from a host that has accepted connections
// before, a refused or reset connection, an empty reply, or a connection that was not
// accepted in time (a full accept queue drops the connection silently). From a host that
// never accepted one, those say the address is dead, not that the host is full: the host
// is then given more, as its transfers cost it nothing. A transfer that failed with a sign
// says so in its result (`crowded`), so its owner can take it again alone.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "net/curl_transfer.h"
#include "seams/event_pump.h"

namespace strevo {

struct TransferLimits {
    int at_once = 32;        // transfers under way at the same time
    int per_host_start = 2;  // to one host and port, before the host has shown what it takes
};

class TransferEngine : public BackgroundWork {
  public:
    using Id = std::uint64_t;

    explicit TransferEngine(TransferLimits limits = {});
    ~TransferEngine() override;
    TransferEngine(const TransferEngine&) = delete;
    TransferEngine& operator=(const TransferEngine&) = delete;

    // Queues the transfer; it starts as soon as the limits allow, and its time-outs count
    // from then. One that must run alone on its host goes first among those of its host.
    Id start(Transfer transfer);
    bool finished(Id id) const;
    // Waits for the transfer (the window stays alive meanwhile) and hands over its result.
    TransferResult take(Id id);
    // Stops the transfer if it is still under way and forgets it.
    void cancel(Id id);

    // How many transfers may go to the host and port of `url` at once just now.
    int host_limit(const std::string& url) const;

    bool busy() const override;
    void advance() override;
    void wait_for_activity(std::chrono::milliseconds at_most) override;

    struct Job;   // one transfer and what it has delivered so far
    struct Host;  // what a host and port have shown, and what runs there

  private:
    void start_queued();
    bool may_start(const Job& job, const Host& host) const;
    void collect_finished();
    void finish(Job& job, CURLcode code);
    void activate(Job& job);
    void judge_host(Job& job);
    void leave_host(Job& job);

    struct MultiCloser {
        void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
    };
    std::unique_ptr<CURLM, MultiCloser> multi_;
    TransferLimits limits_;
    Id next_id_ = 1;
    std::map<Id, std::unique_ptr<Job>> jobs_;
    std::deque<Id> queued_;
    int running_ = 0;
    std::map<std::string, Host> hosts_;
};

// Runs one transfer to its end on the engine, the window alive meanwhile.
TransferResult run_transfer(TransferEngine& engine, Transfer transfer);
// The same on an engine of its own, for a request made outside a run.
TransferResult run_transfer(Transfer transfer);

// A transfer under way whose result is taken later; cancelled if it never is.
class PendingTransfer {
  public:
    PendingTransfer() = default;
    PendingTransfer(TransferEngine& engine, Transfer transfer);
    PendingTransfer(PendingTransfer&& other) noexcept
        : engine_(std::exchange(other.engine_, nullptr)), id_(std::exchange(other.id_, 0)) {}
    PendingTransfer& operator=(PendingTransfer&& other) noexcept;
    ~PendingTransfer();

    bool started() const { return id_ != 0; }
    // Waits for the result and hands it over; a second call gives an empty result.
    TransferResult take();

  private:
    TransferEngine* engine_ = nullptr;
    TransferEngine::Id id_ = 0;
};

}  // namespace strevo
