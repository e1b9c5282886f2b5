#include "numerics/kernels/SplitWork.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/Fpu.h"

namespace Kernels {

namespace {

std::atomic<bool> gEnabled{true};
// The computations in progress (TComputeScope).
std::atomic<int> gRunning{0};
// Held by the one caller that has the helper.
std::mutex gHelperOwner;

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// One helper thread for the life of the process. Calls come in bursts (a minimisation makes
// hundreds in a row), so after each piece of work the helper keeps watching for the next one
// for a short while before it sleeps; a wake-up from sleep costs more than the work itself.
// A piece of work that the helper has not taken up by the time the caller needs it (the helper
// asleep, or without a core on a busy machine) is done by the caller itself.
class THelper {
public:
    THelper() : thread_([this] { Run(); }) {}
    ~THelper() {
        {
            std::lock_guard lock(mutex_);
            quit_.store(true, std::memory_order_relaxed);
            generation_.fetch_add(1, std::memory_order_release);  // ends a watch at once
        }
        wake_.notify_one();
        thread_.join();
    }

    // Offers compute(begin, end) to the helper.
    void Offer(const TRangeWork& work, int begin, int end) {
        work_ = &work;
        begin_ = begin;
        end_ = end;
        error_ = nullptr;
        state_.store(kOffered, std::memory_order_release);
        {
            std::lock_guard lock(mutex_);
            generation_.fetch_add(1, std::memory_order_release);
        }
        wake_.notify_one();
    }

    // Finishes the offered work: does it here when the helper has not taken it up, else waits
    // for the helper. Raises the work's exception, if any.
    void Finish() {
        int offered = kOffered;
        if (state_.compare_exchange_strong(offered, kTakenBack, std::memory_order_acq_rel)) {
            (*work_)(begin_, end_);
            return;
        }
        for (int spins = 0; state_.load(std::memory_order_acquire) != kDone; ++spins)
            if (spins < 2000)
                Pause();
            else
                std::this_thread::yield();
        if (error_) std::rethrow_exception(error_);
    }

    // Waits until the helper no longer touches the offered work (after an error elsewhere).
    void Abandon() noexcept {
        int offered = kOffered;
        if (state_.compare_exchange_strong(offered, kTakenBack, std::memory_order_acq_rel)) return;
        while (state_.load(std::memory_order_acquire) != kDone) std::this_thread::yield();
    }

private:
    static constexpr int kOffered = 1, kTaken = 2, kDone = 3, kTakenBack = 4;
    static constexpr auto kWatch = std::chrono::microseconds(300);

    void Run() {
        Platform::SetExtendedPrecision();
        unsigned seen = 0;
        for (;;) {
            auto until = std::chrono::steady_clock::now() + kWatch;
            for (int spins = 1; generation_.load(std::memory_order_acquire) == seen; ++spins) {
                Pause();
                if (spins % 64 == 0 && std::chrono::steady_clock::now() >= until) break;
            }
            if (generation_.load(std::memory_order_acquire) == seen) {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return generation_.load(std::memory_order_relaxed) != seen; });
            }
            if (quit_.load(std::memory_order_acquire)) return;
            seen = generation_.load(std::memory_order_acquire);
            int offered = kOffered;
            if (!state_.compare_exchange_strong(offered, kTaken, std::memory_order_acq_rel)) continue;
            try {
                (*work_)(begin_, end_);
            } catch (...) {
                error_ = std::current_exception();
            }
            state_.store(kDone, std::memory_order_release);
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<unsigned> generation_{0};
    std::atomic<int> state_{kDone};
    std::atomic<bool> quit_{false};
    const TRangeWork* work_ = nullptr;
    int begin_ = 0, end_ = 0;
    std::exception_ptr error_;
    std::thread thread_;
};

THelper& Helper() {
    static THelper helper;
    return helper;
}

int Cores() {
    static const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return cores;
}

// Whether a running computation may hand work to the helper: a core is left for it.
bool CoreFree() { return Cores() >= 2 && gRunning.load(std::memory_order_relaxed) < Cores(); }

}  // namespace

TComputeScope::TComputeScope() { gRunning.fetch_add(1, std::memory_order_relaxed); }
TComputeScope::~TComputeScope() { gRunning.fetch_sub(1, std::memory_order_relaxed); }

void SetParallelEnabled(bool enabled) { gEnabled.store(enabled, std::memory_order_relaxed); }

namespace {

// The helper for one split, held while the split runs; not held when the work is not split.
std::unique_lock<std::mutex> TakeHelper(int n, int minimumToSplit) {
    std::unique_lock<std::mutex> owner;
    if (gEnabled.load(std::memory_order_relaxed) && n >= minimumToSplit && CoreFree())
        owner = std::unique_lock(gHelperOwner, std::try_to_lock);
    return owner;
}

// compute and consume over [0, n) split between the calling thread and the helper: the helper
// computes the second half while the calling thread does the first by `first` (compute and
// consume, or one pass of both).
void Split(int n, TRangeWork compute, TRangeWork consume, TRangeWork first) {
    const int half = n / 2;
    THelper& helper = Helper();
    helper.Offer(compute, half, n);
    try {
        first(0, half);
    } catch (...) {
        helper.Abandon();  // the helper must be done with the caller's data before it goes
        throw;
    }
    helper.Finish();
    consume(half, n);
}

}  // namespace

void SplitWork(int n, int minimumToSplit, TRangeWork compute, TRangeWork consume) {
    const auto both = [&](int begin, int end) {
        compute(begin, end);
        consume(begin, end);
    };
    if (const auto owner = TakeHelper(n, minimumToSplit); owner.owns_lock()) return Split(n, compute, consume, both);
    both(0, n);
}

void SplitWork(int n, int minimumToSplit, TRangeWork compute, TRangeWork consume, TRangeWork whole) {
    if (const auto owner = TakeHelper(n, minimumToSplit); owner.owns_lock()) return Split(n, compute, consume, whole);
    whole(0, n);
}

}  // namespace Kernels
