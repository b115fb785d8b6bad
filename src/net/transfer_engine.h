// The engine transfers run on: a libcurl multi handle whose sockets and timer the event loop
// watches (seams/event_loop.h), so a wait sleeps until the network has something for it. A
// search run owns one, with the limits its caller chose; a request function starts its
// transfer and waits for it, and the wait keeps the window alive, so the run's code reads as
// a straight sequence while many transfers are under way at once.
//
// Each transfer moves through named states (queued, connecting, receiving, waiting, done,
// cancelled) in one function that also keeps every count; how many may go to one host is a HostPolicy's
// decision. The engine reads the time once per pass, from the clock it was given, and keeps
// every time limit of a transfer itself on that clock: a test sets the time instead of
// sleeping. A pass is never entered again from inside itself.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "net/curl_transfer.h"
#include "net/host_policy.h"
#include "seams/clock.h"
#include "seams/event_loop.h"

namespace strevo {

// queued: waiting for room; connecting: before the host accepted its connection; receiving:
// connected, with bytes coming; waiting: without a byte for a quarter of a second before its
// answer has begun (connected or not), for a second once it has, which holds no place in the
// limit in all; done: ended, its result not yet taken; cancelled:
// stopped by its owner, on its way out.
enum class TransferState { queued, connecting, receiving, waiting, done, cancelled };

class TransferEngine : public LoopClient {
  public:
    using Id = std::uint64_t;
    // Takes the result of a transfer that has ended; it may start further transfers.
    using OnDone = std::function<void(TransferResult)>;

    explicit TransferEngine(TransferLimits limits = {}, const Clock& clock = steady_clock_source());
    ~TransferEngine() override;
    TransferEngine(const TransferEngine&) = delete;
    TransferEngine& operator=(const TransferEngine&) = delete;

    // Queues the transfer; it starts as soon as the limits allow, and its time limits count
    // from then. One that must run alone on its host goes first among those of its host. With
    // `on_done`, the result goes there when the transfer ends (once the engine's pass is over)
    // and the engine forgets it; without, the result waits for take().
    Id start(Transfer transfer, OnDone on_done = {});
    bool finished(Id id) const;
    // Waits for the transfer on the event loop and hands over its result.
    TransferResult take(Id id);
    // Stops the transfer if it is still under way and forgets it; its OnDone is not called.
    void cancel(Id id);

    // Whether a transfer would start at once: anywhere, or to this host and port (url.h's
    // host_and_port).
    bool has_room() const { return active_ < at_once_ && running_ < open_at_most_; }
    int limit_in_all() const { return at_once_; }
    bool has_room_for(const std::string& host) const;
    // How many transfers may go to the host and port of `url` at once just now.
    int host_limit(const std::string& url) const;
    // Transfers under way in all, waiting ones included.
    int running() const { return running_; }
    // Transfers under way that hold a place in the limit in all: those not waiting.
    int active() const { return active_; }
    // The clock the engine reads its time limits on.
    const Clock& clock() const { return clock_; }
    TransferState state(Id id) const;
    // Called once a pass that freed a place (a transfer ended, was cancelled, or started
    // waiting) is over and there is room, so whoever fills the places does so at once; it may
    // start transfers. One listener; an empty call stops the calls.
    void on_room(std::function<void()> call) { on_room_ = std::move(call); }
    // Body bytes the transfer has received so far.
    std::uint64_t body_bytes(Id id) const;
    // The time of the pass under way: the time a transfer's bytes count as arriving at.
    TimePoint pass_time() const { return now_; }

    // The loop's calls: one pass at the clock's time each. A test that sets the clock calls
    // timer_due itself.
    void socket_ready(SocketHandle socket, SocketReadiness readiness) override;
    void timer_due() override;

    struct Job;  // one transfer and what it has delivered so far

  private:
    // Whether a pass judges the transfers' time limits: only one that has read every socket
    // with bytes waiting may, or a transfer whose answer sits unread is ended for its silence.
    enum class Limits { keep, judge };
    void pass(const std::function<void()>& drive, Limits limits);
    void settle();
    void serve_ready_sockets();
    void act_on(SocketHandle socket, SocketReadiness readiness);
    void move_to(Job& job, TransferState next);
    void start_queued();
    void note_progress();
    void collect_finished();
    void keep_time_limits();
    void finish(Job& job, CURLcode code);
    void deliver_finished();
    void tell_room_freed();
    void arm_timer();
    TimePoint next_due(const Job& job) const;

    static int on_socket(CURL*, curl_socket_t socket, int what, void* engine, void*);
    static int on_curl_timer(CURLM*, long timeout_ms, void* engine);

    struct MultiCloser {
        void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
    };
    const Clock& clock_;
    EventLoop& loop_;
    HostPolicy policy_;
    int at_once_;
    int open_at_most_;
    std::unique_ptr<CURLM, MultiCloser> multi_;
    Id next_id_ = 1;
    std::map<Id, std::unique_ptr<Job>> jobs_;
    std::deque<Id> queued_;
    std::map<SocketHandle, SocketInterest> sockets_;  // what libcurl asked the loop to watch
    int running_ = 0;
    int active_ = 0;
    std::vector<Id> to_deliver_;  // ended with an OnDone, not yet handed over
    TimePoint now_{};               // the clock, read once at the start of a pass
    TimePoint curl_due_ = TimePoint::max();  // when libcurl wants its timeout, on the loop's clock
    bool in_pass_ = false;
    std::function<void()> on_room_;
    bool room_freed_ = false;  // since on_room_ was last called
    bool telling_room_ = false;
};

// Every byte of every answer (header and body) that the engines of this process have
// received so far: what a measurement of the network's cost reads.
std::uint64_t bytes_received_by_process();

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
