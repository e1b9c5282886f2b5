#include "platform/Parallel.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/Fpu.h"

namespace Platform {

namespace {

bool gEnabled = true;

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// One helper thread for the life of the process. Calls come in bursts (a minimisation makes
// hundreds in a row), so after each piece of work the helper keeps watching for the next one
// for a short while before it sleeps; a wake-up from sleep costs more than the work itself.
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

    void Start(const std::function<void(int, int)>& work, int begin, int end) {
        work_ = &work;
        begin_ = begin;
        end_ = end;
        error_ = nullptr;
        done_.store(false, std::memory_order_relaxed);
        {
            std::lock_guard lock(mutex_);
            generation_.fetch_add(1, std::memory_order_release);
        }
        wake_.notify_one();
    }

    // Waits for the work started last; returns its exception, if any.
    std::exception_ptr Wait() {
        for (int spins = 0; !done_.load(std::memory_order_acquire); ++spins)
            if (spins < 100000)
                Pause();
            else
                std::this_thread::yield();
        return error_;
    }

private:
    static constexpr auto kWatch = std::chrono::microseconds(300);

    void Run() {
        SetExtendedPrecision();
        unsigned seen = 0;
        for (;;) {
            const auto until = std::chrono::steady_clock::now() + kWatch;
            while (generation_.load(std::memory_order_acquire) == seen && std::chrono::steady_clock::now() < until)
                Pause();
            if (generation_.load(std::memory_order_acquire) == seen) {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return generation_.load(std::memory_order_relaxed) != seen || quit_; });
                if (quit_) return;
            }
            seen = generation_.load(std::memory_order_acquire);
            try {
                (*work_)(begin_, end_);
            } catch (...) {
                error_ = std::current_exception();
            }
            done_.store(true, std::memory_order_release);
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<unsigned> generation_{0};
    std::atomic<bool> done_{true};
    bool quit_ = false;
    const std::function<void(int, int)>* work_ = nullptr;
    int begin_ = 0, end_ = 0;
    std::exception_ptr error_;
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

void SplitWork(int n, int minimumToSplit, const std::function<void(int begin, int end)>& compute,
               const std::function<void(int begin, int end)>& consume) {
    if (!gEnabled || n < minimumToSplit || !TwoCores()) {
        compute(0, n);
        consume(0, n);
        return;
    }
    const int half = n / 2;
    THelper& helper = Helper();
    helper.Start(compute, half, n);
    try {
        compute(0, half);
        consume(0, half);
    } catch (...) {
        helper.Wait();  // the helper must be done with the caller's data before it goes
        throw;
    }
    if (std::exception_ptr error = helper.Wait()) std::rethrow_exception(error);
    consume(half, n);
}

}  // namespace Platform
