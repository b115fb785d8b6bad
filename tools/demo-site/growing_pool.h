// A worker pool for an httplib server that must answer many clients at once now and then,
// and few most of the time.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace strevo::demo {

// httplib's own pool starts all its workers with the server. A server that answers up to 40
// clients at once (a stream held open in each, or a slow answer sleeping in it) would start
// 40 threads however few come: with six such servers, starting and stopping the demo site
// took 0.36 s of processor (0.07 s with this pool). This pool starts a worker only when a
// task finds none free, up to `most`, and keeps it for the next. As with httplib's, a task
// past `most` waits for a worker, and shutdown runs what is queued before it returns.
class GrowingPool final : public httplib::TaskQueue {
  public:
    explicit GrowingPool(std::size_t most) : most_(most) {}
    ~GrowingPool() override { shutdown(); }
    GrowingPool(const GrowingPool&) = delete;
    GrowingPool& operator=(const GrowingPool&) = delete;

    void enqueue(std::function<void()> task) override {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        if (tasks_.size() > waiting_ && workers_.size() < most_) {
            workers_.emplace_back([this] { work(); });
        } else {
            task_added_.notify_one();
        }
    }

    void shutdown() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        task_added_.notify_all();
        // No task is added once the server shuts its pool down, so the list stays as it is.
        for (std::thread& worker : workers_) {
            if (worker.joinable()) worker.join();
        }
    }

  private:
    void work() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex_);
                ++waiting_;
                task_added_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
                --waiting_;
                if (tasks_.empty()) return;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            task();
        }
    }

    const std::size_t most_;
    std::mutex mutex_;
    std::condition_variable task_added_;
    std::deque<std::function<void()>> tasks_;
    std::vector<std::thread> workers_;
    std::size_t waiting_ = 0;  // workers waiting for a task
    bool stopping_ = false;
};

}  // namespace strevo::demo
