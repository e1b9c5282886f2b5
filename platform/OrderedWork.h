// The one worker pool of the programs: work(i) for i = 0 .. count − 1 run by up to `jobs`
// threads at once, each item taken by the next free thread, the results handed out in the
// order of i as they are ready, to one taker. With one job, or one item, each item is worked on
// the calling thread when it is taken.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace Platform {

template <typename T>
class TOrderedWork {
public:
    TOrderedWork(std::size_t count, int jobs, std::function<T(std::size_t)> work)
        : work_(std::move(work)), results_(count) {
        const std::size_t workers = std::min<std::size_t>(count, static_cast<std::size_t>(std::max(jobs, 1)));
        if (workers < 2) return;
        for (std::size_t w = 0; w < workers; ++w) threads_.emplace_back([this] { Work(); });
    }
    ~TOrderedWork() {
        next_.store(results_.size());  // nothing more is started
        for (auto& t : threads_) t.join();
    }
    TOrderedWork(const TOrderedWork&) = delete;
    TOrderedWork& operator=(const TOrderedWork&) = delete;

    // The result of item `index`, waiting for it while it is being worked on. Each item once.
    T Take(std::size_t index) {
        if (threads_.empty()) return work_(index);
        std::unique_lock lock(mutex_);
        wanted_ = index;
        done_.wait(lock, [&] { return results_[index].has_value(); });
        T result = std::move(*results_[index]);
        results_[index].reset();
        return result;
    }

private:
    void Work() {
        for (std::size_t i; (i = next_.fetch_add(1)) < results_.size();) {
            T result = work_(i);
            bool wanted;
            {
                const std::lock_guard lock(mutex_);
                results_[i] = std::move(result);
                wanted = i == wanted_;
            }
            // Only the item the taker waits for wakes it: a wake-up per finished item would take
            // a core from the workers each time.
            if (wanted) done_.notify_one();
        }
    }

    std::function<T(std::size_t)> work_;
    std::vector<std::optional<T>> results_;
    std::atomic<std::size_t> next_{0};
    std::mutex mutex_;
    std::size_t wanted_ = static_cast<std::size_t>(-1);  // the item Take waits for, under mutex_
    std::condition_variable done_;
    std::vector<std::thread> threads_;
};

}  // namespace Platform
