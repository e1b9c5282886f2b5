#include "numerics/kernels/SplitWork.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/Fpu.h"

#if defined(__linux__)
#include <sched.h>
#endif

namespace Kernels {

namespace {

// The computations in progress (TComputeScope).
std::atomic<int> gRunning{0};
// Held by the one caller that has the helper.
std::mutex gHelperOwner;

// The processor the calling thread runs on, or −1 where that is not known.
int CurrentCpu() {
#if defined(__linux__)
    return sched_getcpu();
#else
    return -1;
#endif
}

// Moves the calling thread off processor `cpu`, then lets it run wherever it could before: two
// threads that share a processor while another stands idle run at half speed until the
// scheduler moves one of them, which in a virtual machine can take milliseconds. Where the
// processors it could run on changed meanwhile and the old set is refused, it may run on any
// processor the system allows it (the kernel keeps a thread to its allowed ones), never stays
// narrowed.
void MoveOff(int cpu) {
#if defined(__linux__)
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 2) return;
    cpu_set_t others = allowed;
    CPU_CLR(cpu, &others);
    if (sched_setaffinity(0, sizeof others, &others) != 0) return;
    if (sched_setaffinity(0, sizeof allowed, &allowed) == 0) return;
    cpu_set_t every;
    CPU_ZERO(&every);
    for (int i = 0; i < CPU_SETSIZE; ++i) CPU_SET(i, &every);
    sched_setaffinity(0, sizeof every, &every);
#else
    (void)cpu;
#endif
}

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// The elements of one split that nobody has claimed yet, [front, back), both ends in one word so
// that the calling thread (from the front) and the helper (from the back) claim them under one
// compare-and-swap. Each claim takes half of what is left, in multiples of the grain, at least
// one grain: the two threads share the work however fast each turns out to be, and the first to
// run out waits at most for one piece of the other's.
class TClaims {
public:
    void Reset(int n, int grain) {
        grain_ = grain;
        ends_.store(Pack(0, n), std::memory_order_relaxed);
    }

    // The calling thread's next piece [begin, end), from the front; false when none is left.
    bool Front(int& begin, int& end) {
        return Take([&](int front, int back) {
            begin = front;
            end = std::min(back, front + Piece(back - front));
            return Pack(end, back);
        });
    }

    // The helper's next piece, from the back; its first piece ends at n, and every boundary
    // but n is a multiple of the grain.
    bool Back(int& begin, int& end) {
        return Take([&](int front, int back) {
            end = back;
            begin = std::max(front, (back - Piece(back - front)) / grain_ * grain_);
            return Pack(front, begin);
        });
    }

    // Leaves nothing more to claim.
    void Close() {
        std::uint64_t ends = ends_.load(std::memory_order_relaxed);
        while (!ends_.compare_exchange_weak(ends, Pack(Back(ends), Back(ends)), std::memory_order_relaxed)) {
        }
    }

    // Where the calling thread's pieces end and the helper's begin, once nothing is left.
    int Meet() const { return Front(ends_.load(std::memory_order_relaxed)); }

private:
    static std::uint64_t Pack(int front, int back) {
        return static_cast<std::uint32_t>(front) | std::uint64_t{static_cast<std::uint32_t>(back)} << 32;
    }
    static int Front(std::uint64_t ends) { return static_cast<int>(static_cast<std::uint32_t>(ends)); }
    static int Back(std::uint64_t ends) { return static_cast<int>(ends >> 32); }
    int Piece(int left) const { return std::max(grain_, (left / 2 + grain_ - 1) / grain_ * grain_); }

    // Claims a piece under one compare-and-swap: cut(front, back) chooses it at one end of what
    // is left and gives the ends of the rest.
    template <class Cut>
    bool Take(const Cut& cut) {
        std::uint64_t ends = ends_.load(std::memory_order_relaxed), rest;
        do {
            if (Front(ends) >= Back(ends)) return false;
            rest = cut(Front(ends), Back(ends));
        } while (!ends_.compare_exchange_weak(ends, rest, std::memory_order_relaxed));
        return true;
    }

    int grain_ = 1;
    std::atomic<std::uint64_t> ends_{0};
};

// One helper thread for the life of the process. Calls come in bursts (a minimisation makes
// hundreds in a row), so after each piece of work the helper keeps watching for the next one
// for a short while before it sleeps; a wake-up from sleep costs more than the work itself.
// Whatever the helper has not claimed by the time the caller runs out of its own pieces (the
// helper asleep, or without a core on a busy machine) the caller has done itself.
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

    // Offers the elements [0, n) to the helper, which computes pieces of them from the back.
    void Offer(const TRangeWork& work, int n, int grain) {
        work_ = &work;
        callerCpu_ = CurrentCpu();
        claims_.Reset(n, grain);
        error_ = nullptr;
        state_.store(kOffered, std::memory_order_release);
        {
            std::lock_guard lock(mutex_);
            generation_.fetch_add(1, std::memory_order_release);
        }
        wake_.notify_one();
    }

    // The calling thread's next piece, from the front.
    bool Claim(int& begin, int& end) { return claims_.Front(begin, end); }

    // Once the caller has no piece left: waits for the helper's last piece, if it took the work
    // up, and raises its error, if any. Returns where the helper's pieces begin.
    int Finish() {
        int offered = kOffered;
        if (!state_.compare_exchange_strong(offered, kTakenBack, std::memory_order_acq_rel)) {
            for (int spins = 0; state_.load(std::memory_order_acquire) != kDone; ++spins)
                if (spins < 2000)
                    Pause();
                else
                    std::this_thread::yield();
            if (error_) std::rethrow_exception(error_);
        }
        return claims_.Meet();
    }

    // Waits until the helper no longer touches the offered work (after an error elsewhere).
    void Abandon() noexcept {
        claims_.Close();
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
            if (const int cpu = CurrentCpu(); cpu >= 0 && cpu == callerCpu_) MoveOff(cpu);
            // After an error the helper claims nothing more: the caller computes the elements
            // before it, whose errors come first.
            try {
                for (int begin, end; claims_.Back(begin, end);) (*work_)(begin, end);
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
    int callerCpu_ = -1;  // where the caller ran when it offered the work
    TClaims claims_;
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

namespace {

// The helper for one split, held while the split runs; not held when the work is not split.
std::unique_lock<std::mutex> TakeHelper(int n, int minimumToSplit) {
    std::unique_lock<std::mutex> owner;
    if (n >= minimumToSplit && CoreFree()) owner = std::unique_lock(gHelperOwner, std::try_to_lock);
    return owner;
}

// compute and consume over [0, n) split between the calling thread and the helper: the calling
// thread takes pieces from the front through `first` (compute and consume, or one pass of both)
// while the helper computes pieces from the back; then the calling thread consumes the helper's.
void Split(int n, int grain, TRangeWork compute, TRangeWork consume, TRangeWork first) {
    THelper& helper = Helper();
    helper.Offer(compute, n, grain);
    try {
        for (int begin, end; helper.Claim(begin, end);) first(begin, end);
    } catch (...) {
        helper.Abandon();  // the helper must be done with the caller's data before it goes
        throw;
    }
    consume(helper.Finish(), n);
}

// The pieces a split is claimed in: a quarter of the smallest size that is split.
int Grain(int minimumToSplit) { return std::max(1, minimumToSplit / 4); }

}  // namespace

void SplitWork(int n, int minimumToSplit, TRangeWork compute, TRangeWork consume) {
    const auto both = [&](int begin, int end) {
        compute(begin, end);
        consume(begin, end);
    };
    if (const auto owner = TakeHelper(n, minimumToSplit); owner.owns_lock())
        return Split(n, Grain(minimumToSplit), compute, consume, both);
    both(0, n);
}

void SplitWork(int n, int minimumToSplit, TRangeWork compute, TRangeWork consume, TRangeWork whole) {
    if (const auto owner = TakeHelper(n, minimumToSplit); owner.owns_lock())
        return Split(n, Grain(minimumToSplit), compute, consume, whole);
    whole(0, n);
}

}  // namespace Kernels
