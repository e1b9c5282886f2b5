#include "platform/Parallel.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/Fpu.h"

namespace Platform {

namespace {

bool gEnabled = true;

// One helper thread for the life of the process, woken for each piece of work.
class THelper {
public:
    THelper() : thread_([this] { Run(); }) {}
    ~THelper() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    // Starts work on the helper thread.
    void Start(std::function<void()> work) {
        {
            std::lock_guard lock(mutex_);
            work_ = std::move(work);
            error_ = nullptr;
            busy_ = true;
        }
        wake_.notify_one();
    }

    // Waits for the work started last; returns its exception, if any.
    std::exception_ptr Wait() {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return !busy_; });
        return error_;
    }

private:
    void Run() {
        SetExtendedPrecision();
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return busy_ || quit_; });
            if (quit_) return;
            auto work = std::move(work_);
            lock.unlock();
            std::exception_ptr error;
            try {
                work();
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            error_ = error;
            busy_ = false;
            done_.notify_one();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::function<void()> work_;
    std::exception_ptr error_;
    bool busy_ = false, quit_ = false;
    std::thread thread_;
};

THelper& Helper() {
    static THelper helper;
    return helper;
}

bool TwoCores() {
    static const bool two = std::thread::hardware_concurrency() >= 2;
    return two;
}

}  // namespace

void SetParallelEnabled(bool enabled) { gEnabled = enabled; }

void ParallelFor(int n, int minimumToSplit, const std::function<void(int begin, int end)>& body) {
    if (!gEnabled || n < minimumToSplit || !TwoCores()) {
        body(0, n);
        return;
    }
    const int half = n / 2;
    Helper().Start([&body, half] { body(0, half); });
    std::exception_ptr mine;
    try {
        body(half, n);
    } catch (...) {
        mine = std::current_exception();
    }
    if (std::exception_ptr theirs = Helper().Wait()) std::rethrow_exception(theirs);
    if (mine) std::rethrow_exception(mine);
}

}  // namespace Platform
