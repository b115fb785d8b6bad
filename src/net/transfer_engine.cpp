#include "net/transfer_engine.h"

#include <algorithm>
#include <vector>

namespace strevo {

struct TransferEngine::Job {
    Id id = 0;
    Transfer transfer;
    TransferResult result;
    std::string host_key;
    Host* host = nullptr;  // while running
    enum class State { queued, running, finished } state = State::queued;
    bool ended_on_purpose = false;
    bool below_rate = false;
    bool stalled = false;  // below its rate with nothing at all: a time-out, not a trickle
    bool connected = false;       // the host accepted the connection
    bool at_block_start = true;  // the next header line begins a response's header block
    // The minimum rate is judged over stretches of its length, from the transfer's start.
    std::chrono::steady_clock::time_point stretch_start;
    curl_off_t stretch_start_bytes = 0;
};

struct TransferEngine::Host {
    int limit = 1;
    int most = 1;                  // the limit never grows past the engine's own
    bool accepted_any = false;     // it has accepted a connection: it is alive
    std::vector<Job*> running;
    int alone_waiting = 0;         // queued transfers that must run alone here
    bool alone_running = false;

    void grow() { limit = std::min(most, limit + 1); }
    // Half of what was under way when the sign came, the failed transfer included.
    void shrink() { limit = std::max(1, static_cast<int>(running.size()) / 2); }
};

namespace {

using Job = TransferEngine::Job;

// Host and port of the address, the unit of the per-host limit.
std::string host_key(const std::string& url) {
    CURLU* parsed = curl_url();
    std::string key = url;
    if (parsed != nullptr &&
        curl_url_set(parsed, CURLUPART_URL, url.c_str(),
                     CURLU_NON_SUPPORT_SCHEME | CURLU_GUESS_SCHEME) == CURLUE_OK) {
        char* host = nullptr;
        char* port = nullptr;
        if (curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
            curl_url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
            key = std::string(host) + ":" + port;
        }
        curl_free(host);
        curl_free(port);
    }
    curl_url_cleanup(parsed);
    return key;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
    Job& job = *static_cast<Job*>(user);
    const size_t bytes = size * count;
    Bytes& body = job.result.body;
    if (body.size() + bytes > body_limit) {
        job.result.too_large = true;
        return CURL_WRITEFUNC_ERROR;
    }
    body.append(data, bytes);
    if (job.transfer.body_complete && job.transfer.body_complete(body)) {
        job.ended_on_purpose = true;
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
    job.ended_on_purpose = true;
    return 0;
}

// Called once a connection is made (and any TLS handshake done), before the request goes
// out: the host accepted one more connection, so it may be given one more.
int on_connected(void* user, char*, char*, int, int) {
    Job& job = *static_cast<Job*>(user);
    if (!job.connected && job.host != nullptr) {
        job.host->grow();
        job.host->accepted_any = true;
    }
    job.connected = true;
    return CURL_PREREQFUNC_OK;
}

// Called by libcurl about once a second at least, also while nothing arrives.
int on_progress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
    Job& job = *static_cast<Job*>(user);
    const MinimumRate& rate = job.transfer.minimum_rate;
    const auto now = std::chrono::steady_clock::now();
    if (now - job.stretch_start < rate.over) return 0;
    if (received - job.stretch_start_bytes < rate.bytes_per_second * rate.over.count()) {
        job.below_rate = true;
        job.stalled = received == job.stretch_start_bytes;
        return 1;  // ends the transfer
    }
    job.stretch_start = now;
    job.stretch_start_bytes = received;
    return 0;
}

void set_limits_of(Job& job) {
    CURL* h = job.transfer.handle.get();
    if (job.transfer.deadline.count() > 0)
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(job.transfer.deadline.count()));
    if (job.transfer.minimum_rate.bytes_per_second <= 0) return;
    job.stretch_start = std::chrono::steady_clock::now();
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &job);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
}

// A failure that comes from the connection, not from an answer.
bool connection_failed(const Job& job) {
    switch (job.result.code) {
        case CURLE_COULDNT_CONNECT:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
            return true;
        case CURLE_OPERATION_TIMEDOUT:
            return !job.connected;
        default:
            return false;
    }
}

// Whether the transfer ran out of its own deadline (the connect time-out gives the same code).
bool past_deadline(const Job& job, CURLcode code) {
    if (code != CURLE_OPERATION_TIMEDOUT || job.transfer.deadline.count() <= 0) return false;
    curl_off_t total = 0;
    curl_easy_getinfo(job.transfer.handle.get(), CURLINFO_TOTAL_TIME_T, &total);
    // libcurl's own clock may read a little short of the deadline it acted on.
    return std::chrono::microseconds(total) >= job.transfer.deadline * 9 / 10;
}

}  // namespace

TransferEngine::TransferEngine(TransferLimits limits)
    : multi_(curl_multi_init()),
      limits_{std::max(1, limits.at_once), std::clamp(limits.per_host_start, 1, std::max(1, limits.at_once))} {
    add_background_work(this);
}

TransferEngine::~TransferEngine() {
    for (auto& [id, job] : jobs_) {
        if (job->state == Job::State::running)
            curl_multi_remove_handle(multi_.get(), job->transfer.handle.get());
    }
    remove_background_work(this);
}

TransferEngine::Id TransferEngine::start(Transfer transfer) {
    auto job = std::make_unique<Job>();
    job->id = next_id_++;
    job->host_key = host_key(transfer.url);
    job->transfer = std::move(transfer);
    const Id id = job->id;
    const bool startable = multi_ && job->transfer.handle;
    jobs_.emplace(id, std::move(job));
    if (!startable) {
        finish(*jobs_[id], CURLE_FAILED_INIT);
        return id;
    }
    Job& queued = *jobs_[id];
    Host& host = hosts_.try_emplace(queued.host_key, Host{limits_.per_host_start, limits_.at_once}).first->second;
    if (queued.transfer.alone_on_host) {
        ++host.alone_waiting;
        queued_.push_front(id);
    } else {
        queued_.push_back(id);
    }
    start_queued();
    return id;
}

bool TransferEngine::finished(Id id) const {
    const auto found = jobs_.find(id);
    return found == jobs_.end() || found->second->state == Job::State::finished;
}

TransferResult TransferEngine::take(Id id) {
    wait_until([&] { return finished(id); });
    const auto found = jobs_.find(id);
    if (found == jobs_.end()) return {.code = CURLE_FAILED_INIT};
    TransferResult result = std::move(found->second->result);
    jobs_.erase(found);
    return result;
}

void TransferEngine::cancel(Id id) {
    const auto found = jobs_.find(id);
    if (found == jobs_.end()) return;
    Job& job = *found->second;
    if (job.state == Job::State::running) {
        curl_multi_remove_handle(multi_.get(), job.transfer.handle.get());
        leave_host(job);
    } else if (job.state == Job::State::queued) {
        std::erase(queued_, id);
        if (job.transfer.alone_on_host) --hosts_.at(job.host_key).alone_waiting;
    }
    jobs_.erase(found);
    start_queued();
}

bool TransferEngine::busy() const {
    return running_ > 0 || !queued_.empty();
}

int TransferEngine::host_limit(const std::string& url) const {
    const auto found = hosts_.find(host_key(url));
    return found == hosts_.end() ? limits_.per_host_start : found->second.limit;
}

void TransferEngine::advance() {
    if (running_ == 0) return;
    int still_running = 0;
    curl_multi_perform(multi_.get(), &still_running);
    collect_finished();  // also starts what the hosts now have room for
}

void TransferEngine::wait_for_activity(std::chrono::milliseconds at_most) {
    if (running_ == 0) return;
    curl_multi_poll(multi_.get(), nullptr, 0, static_cast<int>(at_most.count()), nullptr);
}

// In the order they were started, as far as the limits allow: a host at its limit does not
// hold up the transfers to other hosts behind it.
void TransferEngine::start_queued() {
    for (auto it = queued_.begin(); it != queued_.end() && running_ < limits_.at_once;) {
        Job& job = *jobs_.at(*it);
        if (!may_start(job, hosts_.at(job.host_key))) {
            ++it;
            continue;
        }
        it = queued_.erase(it);
        activate(job);
    }
}

// A transfer that must run alone waits until its host is free, and nothing else starts
// there meanwhile: it goes first, since its owner is waiting for it.
bool TransferEngine::may_start(const Job& job, const Host& host) const {
    if (host.alone_running) return false;
    if (job.transfer.alone_on_host) return host.running.empty();
    return host.alone_waiting == 0 && static_cast<int>(host.running.size()) < host.limit;
}

// What the ended transfer tells about its host's room, and whether its own answer came from
// a crowd.
void TransferEngine::judge_host(Job& job) {
    Host& host = *job.host;
    const bool connection_sign = connection_failed(job);
    if (connection_sign && !host.accepted_any) {
        host.grow();  // a dead address: it takes nothing from the host
        return;
    }
    if (!(job.result.busy_answer() || connection_sign) || !job.result.shared_host) return;
    job.result.crowded = true;
    host.shrink();
}

void TransferEngine::leave_host(Job& job) {
    std::erase(job.host->running, &job);
    if (job.transfer.alone_on_host) job.host->alone_running = false;
    job.host = nullptr;
    --running_;
}

void TransferEngine::activate(Job& job) {
    CURL* h = job.transfer.handle.get();
    curl_easy_setopt(h, CURLOPT_URL, job.transfer.url.c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &job);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &job);
    curl_easy_setopt(h, CURLOPT_PRIVATE, &job);
    curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, on_connected);
    curl_easy_setopt(h, CURLOPT_PREREQDATA, &job);
    set_limits_of(job);
    Host& host = hosts_.at(job.host_key);
    if (job.transfer.alone_on_host) --host.alone_waiting;  // it waits no longer, whatever follows
    if (curl_multi_add_handle(multi_.get(), h) != CURLM_OK) {
        finish(job, CURLE_FAILED_INIT);
        return;
    }
    if (job.transfer.alone_on_host) host.alone_running = true;
    for (Job* other : host.running) other->result.shared_host = true;
    job.result.shared_host = !host.running.empty();
    host.running.push_back(&job);
    job.host = &host;
    job.state = Job::State::running;
    ++running_;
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
        judge_host(*job);
        leave_host(*job);
    }
    start_queued();
}

void TransferEngine::finish(Job& job, CURLcode code) {
    job.result.code = job.ended_on_purpose ? CURLE_OK : job.stalled ? CURLE_OPERATION_TIMEDOUT : code;
    job.result.too_slow = (job.below_rate && !job.stalled) || past_deadline(job, code);
    if (job.transfer.handle) {
        CURL* h = job.transfer.handle.get();
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &job.result.status);
        curl_off_t took = 0;
        curl_easy_getinfo(h, CURLINFO_TOTAL_TIME_T, &took);
        job.result.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::microseconds(took));
    }
    job.state = Job::State::finished;
}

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
