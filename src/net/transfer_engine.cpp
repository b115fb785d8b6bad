#include "net/transfer_engine.h"

#include <algorithm>

namespace strevo {

struct TransferEngine::Job {
    Id id = 0;
    Transfer transfer;
    TransferResult result;
    std::string host_key;
    enum class State { queued, running, finished } state = State::queued;
    bool ended_on_purpose = false;
    bool at_block_start = true;  // the next header line begins a response's header block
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

}  // namespace

TransferEngine& TransferEngine::instance() {
    static TransferEngine engine;
    return engine;
}

TransferEngine::TransferEngine() : multi_(curl_multi_init()) {
    install_background_work(this);
}

TransferEngine::~TransferEngine() {
    for (auto& [id, job] : jobs_) {
        if (job->state == Job::State::running)
            curl_multi_remove_handle(multi_.get(), job->transfer.handle.get());
    }
    install_background_work(nullptr);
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
    queued_.push_back(id);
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
        --running_;
        --running_per_host_[job.host_key];
    } else if (job.state == Job::State::queued) {
        std::erase(queued_, id);
    }
    jobs_.erase(found);
    start_queued();
}

void TransferEngine::set_limits(TransferLimits limits) {
    limits_ = {std::max(1, limits.at_once), std::max(1, limits.per_host)};
    start_queued();
}

bool TransferEngine::busy() const {
    return running_ > 0 || !queued_.empty();
}

void TransferEngine::advance() {
    if (running_ == 0) return;
    int still_running = 0;
    curl_multi_perform(multi_.get(), &still_running);
    collect_finished();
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
        if (running_per_host_[job.host_key] >= limits_.per_host) {
            ++it;
            continue;
        }
        it = queued_.erase(it);
        activate(job);
    }
}

void TransferEngine::activate(Job& job) {
    CURL* h = job.transfer.handle.get();
    curl_easy_setopt(h, CURLOPT_URL, job.transfer.url.c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &job);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &job);
    curl_easy_setopt(h, CURLOPT_PRIVATE, &job);
    if (curl_multi_add_handle(multi_.get(), h) != CURLM_OK) {
        finish(job, CURLE_FAILED_INIT);
        return;
    }
    job.state = Job::State::running;
    ++running_;
    ++running_per_host_[job.host_key];
}

void TransferEngine::collect_finished() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_.get(), &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        Job* job = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &job);
        const CURLcode code = message->data.result;
        curl_multi_remove_handle(multi_.get(), message->easy_handle);
        --running_;
        --running_per_host_[job->host_key];
        finish(*job, code);
    }
    start_queued();
}

void TransferEngine::finish(Job& job, CURLcode code) {
    job.result.code = job.ended_on_purpose ? CURLE_OK : code;
    if (job.transfer.handle) {
        curl_easy_getinfo(job.transfer.handle.get(), CURLINFO_RESPONSE_CODE, &job.result.status);
    }
    job.state = Job::State::finished;
}

TransferResult run_transfer(Transfer transfer) {
    TransferEngine& engine = TransferEngine::instance();
    return engine.take(engine.start(std::move(transfer)));
}

PendingTransfer::PendingTransfer(Transfer transfer)
    : id_(TransferEngine::instance().start(std::move(transfer))) {}

PendingTransfer& PendingTransfer::operator=(PendingTransfer&& other) noexcept {
    if (this != &other) {
        if (id_ != 0) TransferEngine::instance().cancel(id_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

PendingTransfer::~PendingTransfer() {
    if (id_ != 0) TransferEngine::instance().cancel(id_);
}

TransferResult PendingTransfer::take() {
    if (id_ == 0) return {.code = CURLE_FAILED_INIT};
    return TransferEngine::instance().take(std::exchange(id_, 0));
}

}  // namespace strevo
