#include "net/transfer_engine.h"

#include <algorithm>

#include "net/transfer_failure.h"
#include "net/url.h"

namespace strevo {

struct TransferEngine::Job {
    Id id = 0;
    Transfer transfer;
    TransferResult result;
    std::string host;
    TransferState state = TransferState::queued;
    OnDone on_done;
    const TimePoint* pass_time = nullptr;  // the engine's now: bytes arrive inside its passes
    EngineEnd ending = EngineEnd::none;  // set by a callback that ended the transfer itself
    bool at_block_start = true;          // the next header line begins a response's header block
    bool connection_told = false;        // libcurl said it has connected; the pass takes it in
    bool progressed = false;             // a byte came since the last pass
    bool unanswered_told = false;        // the policy heard that its connection goes unanswered
    size_t header_bytes = 0;
    TimePoint started{};
    TimePoint last_progress{};  // the start, the connection, or the latest byte of the answer
    TimePoint first_body{};
    TimePoint last_body{};
    // The least rate is judged over stretches of its length, from the transfer's start.
    TimePoint stretch_start{};
    std::uint64_t stretch_start_bytes = 0;
};

namespace {

using Job = TransferEngine::Job;
using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// A connection not made after this long is unanswered, and a transfer whose answer has begun
// is waiting after this long without a byte: on loopback and across the world alike a
// connection (with its TLS handshake) is made, and an answer goes on, well within it.
constexpr milliseconds slow_connect{1'000};
constexpr milliseconds waiting_after{1'000};
// Before its answer begins, a transfer moves no bytes at all: one whose connection is not
// made, or whose answer has not begun once it is, within about a round trip across the world
// waits, and its place goes to the next. Its first byte takes it back in. So the addresses
// that never answer hold a place a quarter of a second each, not a second, and a run reaches
// the last of them that much sooner.
constexpr milliseconds unanswered_waiting_after{250};

// How long a transfer holds its place without a byte.
milliseconds waiting_threshold(const Job& job) {
    return job.header_bytes == 0 && job.result.body_bytes == 0 ? unanswered_waiting_after : waiting_after;
}

// The program is single-threaded; the count only ever grows.
std::uint64_t received_by_process = 0;

// Whether the answer says, before its body, that the body is longer than the limit. A body
// wanted whole (a page) that is sure to pass the limit fails at its first bytes, not after
// the limit's worth of them; one a transfer reads only the start of may be any length.
bool states_a_body_past_the_limit(const Job& job) {
    if (job.transfer.body_complete) return false;
    curl_off_t length = -1;
    curl_easy_getinfo(job.transfer.handle.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    return length > static_cast<curl_off_t>(body_limit);
}

// The bytes arrive inside a pass, whose time is the engine's now.
size_t on_body(char* data, size_t size, size_t count, void* user) {
    Job& job = *static_cast<Job*>(user);
    const size_t bytes = size * count;
    TransferResult& result = job.result;
    job.last_progress = job.last_body = *job.pass_time;
    job.progressed = true;
    received_by_process += bytes;
    if (result.body_bytes == 0) job.first_body = job.last_body;
    result.body_bytes += bytes;
    if (job.transfer.consume) {
        if (job.transfer.consume(std::string_view(data, bytes))) {
            job.ending = EngineEnd::on_purpose;
            return CURL_WRITEFUNC_ERROR;
        }
        return bytes;
    }
    if (result.body.size() + bytes > body_limit || (result.body.empty() && states_a_body_past_the_limit(job))) {
        job.ending = EngineEnd::body_limit;
        return CURL_WRITEFUNC_ERROR;
    }
    result.body.append(data, bytes);
    if (job.transfer.body_complete && job.transfer.body_complete(result.body)) {
        job.ending = EngineEnd::on_purpose;
        return CURL_WRITEFUNC_ERROR;
    }
    return bytes;
}

// Header lines arrive one by one, blocks of several responses in a row (redirects, 1xx,
// a proxy's CONNECT answer). A status line is only taken as such at the start of a block,
// so an ordinary header that happens to begin with "HTTP/" cannot end the block.
size_t on_header(char* data, size_t size, size_t count, void* user) {
    Job& job = *static_cast<Job*>(user);
    const size_t bytes = size * count;
    job.last_progress = *job.pass_time;
    job.progressed = true;
    received_by_process += bytes;
    job.header_bytes += bytes;
    if (job.header_bytes > header_limit) {
        job.ending = EngineEnd::header_limit;
        return 0;
    }
    const std::string_view line(data, bytes);
    std::string& block = job.result.header_block;
    if (job.at_block_start) block.clear();
    block.append(line);
    const bool blank = line == "\r\n" || line == "\n";
    job.at_block_start = blank;
    if (!blank || !job.transfer.stop_after_headers) return bytes;

    long status = 0;
    curl_easy_getinfo(job.transfer.handle.get(), CURLINFO_RESPONSE_CODE, &status);
    if (status >= 100 && status < 200) return bytes;  // an interim answer: the final one follows
    job.ending = EngineEnd::on_purpose;
    return 0;
}

// libcurl has a connection (and its TLS handshake) and is about to send the request. The
// pass takes it in after libcurl returns: no state changes inside a libcurl call.
int on_connected(void* user, char*, char*, int, int) {
    Job& job = *static_cast<Job*>(user);
    job.connection_told = true;
    return CURL_PREREQFUNC_OK;
}

TimePoint after(TimePoint from, milliseconds limit) {
    return limit.count() > 0 ? from + limit : TimePoint::max();
}

bool is_running(TransferState state) {
    return state == TransferState::connecting || state == TransferState::receiving || state == TransferState::waiting;
}

// Whether it holds a place in the limit in all.
bool is_active(TransferState state) {
    return state == TransferState::connecting || state == TransferState::receiving;
}

HostSign sign_of(const TransferResult& result) {
    if (result.busy_answer()) return HostSign::busy_answer;
    if (is_connection_failure(classify(result))) return HostSign::connection_failed;
    return HostSign::none;
}

}  // namespace

TransferEngine::TransferEngine(TransferLimits limits, const Clock& clock)
    : clock_(clock),
      loop_(event_loop()),
      policy_(limits),
      at_once_(std::max(1, limits.at_once)),
      open_at_most_(std::max(at_once_, limits.open_at_most)),
      multi_(curl_multi_init()) {
    if (!multi_) return;
    curl_multi_setopt(multi_.get(), CURLMOPT_SOCKETFUNCTION, on_socket);
    curl_multi_setopt(multi_.get(), CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi_.get(), CURLMOPT_TIMERFUNCTION, on_curl_timer);
    curl_multi_setopt(multi_.get(), CURLMOPT_TIMERDATA, this);
}

TransferEngine::~TransferEngine() {
    for (auto& [id, job] : jobs_) {
        if (is_running(job->state)) curl_multi_remove_handle(multi_.get(), job->transfer.handle.get());
    }
    multi_.reset();
    loop_.forget(*this);
}

int TransferEngine::on_socket(CURL*, curl_socket_t socket, int what, void* engine, void*) {
    auto& self = *static_cast<TransferEngine*>(engine);
    const auto handle = static_cast<SocketHandle>(socket);
    const auto watch = [&](SocketInterest interest) {
        self.sockets_[handle] = interest;
        self.loop_.watch(handle, interest, self);
    };
    switch (what) {
        case CURL_POLL_IN: watch(SocketInterest::read); break;
        case CURL_POLL_OUT: watch(SocketInterest::write); break;
        case CURL_POLL_INOUT: watch(SocketInterest::read_write); break;
        case CURL_POLL_REMOVE:
            self.sockets_.erase(handle);
            self.loop_.unwatch(handle);
            break;
        default: break;
    }
    return 0;
}

int TransferEngine::on_curl_timer(CURLM*, long timeout_ms, void* engine) {
    auto& self = *static_cast<TransferEngine*>(engine);
    self.curl_due_ = timeout_ms < 0 ? TimePoint::max() : self.loop_.clock().now() + milliseconds(timeout_ms);
    if (!self.in_pass_) self.arm_timer();
    return 0;
}

TransferEngine::Id TransferEngine::start(Transfer transfer, OnDone on_done) {
    auto owned = std::make_unique<Job>();
    Job& job = *owned;
    job.id = next_id_++;
    job.pass_time = &now_;
    job.host = transfer.host.empty() ? host_and_port(transfer.url) : transfer.host;
    job.transfer = std::move(transfer);
    job.on_done = std::move(on_done);
    jobs_.emplace(job.id, std::move(owned));
    const Id id = job.id;
    policy_.queued(job.host, job.transfer.alone_on_host);
    if (job.transfer.alone_on_host) {
        queued_.push_front(id);
    } else {
        queued_.push_back(id);
    }
    if (!multi_ || !job.transfer.handle) finish(job, CURLE_FAILED_INIT);
    if (!in_pass_) settle();
    return id;
}

bool TransferEngine::finished(Id id) const {
    const auto found = jobs_.find(id);
    return found == jobs_.end() || found->second->state == TransferState::done;
}

TransferState TransferEngine::state(Id id) const {
    const auto found = jobs_.find(id);
    return found == jobs_.end() ? TransferState::done : found->second->state;
}

std::uint64_t TransferEngine::body_bytes(Id id) const {
    const auto found = jobs_.find(id);
    return found == jobs_.end() ? 0 : found->second->result.body_bytes;
}

TransferResult TransferEngine::take(Id id) {
    loop_.wait_until([&] { return finished(id); }, TimePoint::max());
    const auto found = jobs_.find(id);
    if (found == jobs_.end()) return {.code = CURLE_FAILED_INIT};
    if (found->second->state != TransferState::done) {  // the loop was told to end first
        cancel(id);
        return {.code = CURLE_FAILED_INIT};
    }
    TransferResult result = std::move(found->second->result);
    jobs_.erase(found);
    return result;
}

void TransferEngine::cancel(Id id) {
    const auto found = jobs_.find(id);
    if (found == jobs_.end()) return;
    Job& job = *found->second;
    if (is_running(job.state)) curl_multi_remove_handle(multi_.get(), job.transfer.handle.get());
    move_to(job, TransferState::cancelled);
    std::erase(to_deliver_, id);
    jobs_.erase(found);
    if (!in_pass_) settle();
}

// A start or a cancel outside a pass: what now has room starts, a transfer that ended at
// once is told, and the timer follows.
void TransferEngine::settle() {
    now_ = clock_.now();
    start_queued();
    deliver_finished();
    tell_room_freed();
    arm_timer();
}

bool TransferEngine::has_room_for(const std::string& host) const {
    return has_room() && policy_.may_start(host, false);
}

int TransferEngine::host_limit(const std::string& url) const { return policy_.limit(host_and_port(url)); }

void TransferEngine::socket_ready(SocketHandle socket, SocketReadiness readiness) {
    pass([&] { act_on(socket, readiness); }, Limits::keep);
}

void TransferEngine::act_on(SocketHandle socket, SocketReadiness readiness) {
    const int mask = (readiness.readable ? CURL_CSELECT_IN : 0) | (readiness.writable ? CURL_CSELECT_OUT : 0) |
                     (readiness.failed ? CURL_CSELECT_ERR : 0);
    int still_running = 0;
    curl_multi_socket_action(multi_.get(), static_cast<curl_socket_t>(socket), mask, &still_running);
}

// A loop that has been held up (a busy machine, a window being dragged) may have several
// sockets ready at once and tell them one by one, or its timer first: the limits are judged
// only here, once every socket with bytes waiting has been read.
void TransferEngine::timer_due() {
    pass(
        [&] {
            serve_ready_sockets();
            int still_running = 0;
            if (loop_.clock().now() >= curl_due_) {
                curl_due_ = TimePoint::max();
                curl_multi_socket_action(multi_.get(), CURL_SOCKET_TIMEOUT, 0, &still_running);
            }
        },
        Limits::judge);
}

void TransferEngine::serve_ready_sockets() {
    const std::vector<WantedSocket> wanted(sockets_.begin(), sockets_.end());
    // libcurl may stop watching a socket, or another, while it acts on one.
    for (const auto& [socket, readiness] : ready_sockets(wanted, milliseconds(0))) {
        if (sockets_.contains(socket)) act_on(socket, readiness);
    }
}

// One turn of the engine at one time: libcurl moves the transfers on, then the engine takes
// in what libcurl told it, ends what passed its limits and starts what now has room. Those
// whose owners wait for a call hear of their end once the turn is over.
void TransferEngine::pass(const std::function<void()>& drive, Limits limits) {
    if (in_pass_ || !multi_) {
        loop_.set_timer(*this, loop_.clock().now());  // refused: the loop's next turn
        return;
    }
    in_pass_ = true;
    now_ = clock_.now();
    drive();
    note_progress();
    collect_finished();
    if (limits == Limits::judge) keep_time_limits();
    start_queued();
    in_pass_ = false;
    deliver_finished();
    tell_room_freed();
    arm_timer();
}

// The one place a transfer changes state, and with it every count that depends on it.
void TransferEngine::move_to(Job& job, TransferState next) {
    const TransferState was = job.state;
    const bool alone = job.transfer.alone_on_host;
    if (was == TransferState::queued && next == TransferState::connecting) {
        std::erase(queued_, job.id);
        // Others on the host and this one run side by side: each shares its host.
        for (auto& [id, other] : jobs_) {
            if (is_running(other->state) && other->host == job.host) {
                other->result.shared_host = true;
                job.result.shared_host = true;
            }
        }
        policy_.started(job.host, alone);
        ++running_;
        job.started = job.last_progress = job.stretch_start = now_;
    } else if (next == TransferState::receiving && !job.result.connected) {
        policy_.connected(job.host);
        job.result.connected = true;
        job.last_progress = now_;
    } else if (is_running(was) && next == TransferState::done) {
        --running_;
        job.result.crowded = policy_.ended(job.host, alone, sign_of(job.result), job.result.shared_host);
    } else if (is_running(was) && next == TransferState::cancelled) {
        --running_;
        policy_.left(job.host, alone);
    } else if (was == TransferState::queued && (next == TransferState::done || next == TransferState::cancelled)) {
        std::erase(queued_, job.id);
        policy_.dequeued(job.host, alone);
    }
    active_ += (is_active(next) ? 1 : 0) - (is_active(was) ? 1 : 0);
    if ((is_active(was) && !is_active(next)) || (is_running(was) && !is_running(next))) room_freed_ = true;
    job.state = next;
    if (next == TransferState::done && job.on_done) to_deliver_.push_back(job.id);
}

// In the order they were queued, as far as the limits allow: a host at its limit does not
// hold up the transfers to other hosts behind it.
void TransferEngine::start_queued() {
    for (size_t i = 0; i < queued_.size() && has_room();) {
        Job& job = *jobs_.at(queued_[i]);
        if (!policy_.may_start(job.host, job.transfer.alone_on_host)) {
            ++i;
            continue;
        }
        CURL* h = job.transfer.handle.get();
        curl_easy_setopt(h, CURLOPT_URL, job.transfer.url.c_str());
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &job);
        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
        curl_easy_setopt(h, CURLOPT_HEADERDATA, &job);
        curl_easy_setopt(h, CURLOPT_PRIVATE, &job);
        curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, on_connected);
        curl_easy_setopt(h, CURLOPT_PREREQDATA, &job);
        move_to(job, TransferState::connecting);
        if (curl_multi_add_handle(multi_.get(), h) != CURLM_OK) finish(job, CURLE_FAILED_INIT);
    }
}

// What libcurl told during the pass: a connection made, a byte come to one that was waiting.
void TransferEngine::note_progress() {
    for (auto& [id, job] : jobs_) {
        const bool newly_connected = job->connection_told && !job->result.connected;
        const bool woke = job->progressed && job->state == TransferState::waiting;
        job->progressed = false;
        if (is_running(job->state) && (newly_connected || woke)) move_to(*job, TransferState::receiving);
    }
}

void TransferEngine::collect_finished() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_.get(), &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        Job* job = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &job);
        const CURLcode code = message->data.result;
        curl_multi_remove_handle(multi_.get(), message->easy_handle);
        finish(*job, code);
    }
}

// Each running transfer against its limits, at this pass's time.
void TransferEngine::keep_time_limits() {
    std::vector<Job*> over;
    for (auto& [id, owned] : jobs_) {
        Job& job = *owned;
        if (!is_running(job.state)) continue;
        const Transfer& t = job.transfer;
        if (!job.result.connected && !job.unanswered_told && now_ >= job.started + slow_connect) {
            job.unanswered_told = true;
            policy_.connect_unanswered(job.host);
        }
        if (is_active(job.state) && now_ >= job.last_progress + waiting_threshold(job)) move_to(job, TransferState::waiting);
        if (!job.result.connected && now_ >= after(job.started, t.connect_timeout)) {
            job.ending = EngineEnd::not_accepted;
        } else if (now_ >= after(job.last_progress, t.pause_timeout)) {
            job.ending = EngineEnd::pause;
        } else if (now_ >= after(job.started, t.deadline)) {
            job.ending = EngineEnd::past_deadline;
        } else if (job.result.body_bytes > 0 && now_ >= after(job.first_body, t.read_for)) {
            job.ending = EngineEnd::on_purpose;
        } else if (t.minimum_rate.bytes_per_second > 0 && now_ - job.stretch_start >= t.minimum_rate.over) {
            const std::uint64_t got = job.result.body_bytes - job.stretch_start_bytes;
            const auto least = static_cast<std::uint64_t>(t.minimum_rate.bytes_per_second * t.minimum_rate.over.count());
            if (got < least) {
                // Nothing at all over a whole stretch is a pause, not a trickle.
                job.ending = got == 0 ? EngineEnd::pause : EngineEnd::below_rate;
            } else {
                job.stretch_start = now_;
                job.stretch_start_bytes = job.result.body_bytes;
            }
        }
        if (job.ending != EngineEnd::none) over.push_back(&job);
    }
    for (Job* job : over) {
        curl_multi_remove_handle(multi_.get(), job->transfer.handle.get());
        finish(*job, CURLE_OK);
    }
}

void TransferEngine::finish(Job& job, CURLcode code) {
    TransferResult& result = job.result;
    result.ended_by = job.ending;
    result.code = job.ending == EngineEnd::none ? code : CURLE_OK;
    if (job.transfer.handle) {
        curl_easy_getinfo(job.transfer.handle.get(), CURLINFO_RESPONSE_CODE, &result.status);
        const char* answered = nullptr;
        if (is_running(job.state) &&
            curl_easy_getinfo(job.transfer.handle.get(), CURLINFO_EFFECTIVE_URL, &answered) == CURLE_OK && answered)
            result.answered_url = answered;
    }
    if (is_running(job.state)) {
        result.took = duration_cast<milliseconds>(now_ - job.started);
        if (result.body_bytes > 0) {
            result.first_byte_after = duration_cast<microseconds>(job.first_body - job.started);
            result.body_span = duration_cast<microseconds>(job.last_body - job.first_body);
        }
    }
    move_to(job, TransferState::done);
}

void TransferEngine::deliver_finished() {
    while (!to_deliver_.empty()) {
        const Id id = to_deliver_.front();
        to_deliver_.erase(to_deliver_.begin());
        const auto found = jobs_.find(id);
        if (found == jobs_.end()) continue;
        OnDone on_done = std::move(found->second->on_done);
        TransferResult result = std::move(found->second->result);
        jobs_.erase(found);
        on_done(std::move(result));
    }
}

// A call that starts transfers may free places again (one that fails at once): the calls
// repeat until a call leaves no place freed, never from inside each other.
void TransferEngine::tell_room_freed() {
    if (telling_room_) return;
    telling_room_ = true;
    while (room_freed_ && on_room_ && has_room()) {
        room_freed_ = false;
        const std::function<void()> call = on_room_;
        call();
    }
    telling_room_ = false;
}

TimePoint TransferEngine::next_due(const Job& job) const {
    const Transfer& t = job.transfer;
    TimePoint due = std::min({after(job.last_progress, t.pause_timeout), after(job.started, t.deadline)});
    if (is_active(job.state)) due = std::min(due, job.last_progress + waiting_threshold(job));
    if (!job.result.connected) {
        due = std::min(due, after(job.started, t.connect_timeout));
        if (!job.unanswered_told) due = std::min(due, job.started + slow_connect);
    }
    if (job.result.body_bytes > 0) due = std::min(due, after(job.first_body, t.read_for));
    if (t.minimum_rate.bytes_per_second > 0) due = std::min(due, job.stretch_start + t.minimum_rate.over);
    return due;
}

// The loop wakes the engine when libcurl's timeout or the first limit of a transfer is due;
// the limits are on the engine's clock, libcurl's timeout and the loop's timers on the loop's.
void TransferEngine::arm_timer() {
    TimePoint due = TimePoint::max();
    for (const auto& [id, job] : jobs_) {
        if (is_running(job->state)) due = std::min(due, next_due(*job));
    }
    TimePoint when = curl_due_;
    if (due != TimePoint::max()) {
        when = std::min(when, loop_.clock().now() + std::max(due - now_, TimePoint::duration::zero()));
    }
    loop_.set_timer(*this, when);
}

std::uint64_t bytes_received_by_process() { return received_by_process; }

TransferResult run_transfer(TransferEngine& engine, Transfer transfer) {
    return engine.take(engine.start(std::move(transfer)));
}

TransferResult run_transfer(Transfer transfer) {
    TransferEngine engine;
    return run_transfer(engine, std::move(transfer));
}

PendingTransfer::PendingTransfer(TransferEngine& engine, Transfer transfer)
    : engine_(&engine), id_(engine.start(std::move(transfer))) {}

PendingTransfer& PendingTransfer::operator=(PendingTransfer&& other) noexcept {
    if (this != &other) {
        if (id_ != 0) engine_->cancel(id_);
        engine_ = std::exchange(other.engine_, nullptr);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

PendingTransfer::~PendingTransfer() {
    if (id_ != 0) engine_->cancel(id_);
}

TransferResult PendingTransfer::take() {
    if (id_ == 0) return {.code = CURLE_FAILED_INIT};
    return engine_->take(std::exchange(id_, 0));
}

}  // namespace strevo
