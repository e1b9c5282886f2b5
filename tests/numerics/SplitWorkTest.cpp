// SplitWork: every element computed exactly once, consumed in order on the calling thread, the
// pieces on the grain whichever side runs faster, and the first error in element order raised to
// the caller.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "numerics/kernels/SplitWork.h"

TEST(SplitWork, ComputesEachElementOnceAndConsumesInOrder) {
    // With a one-pass `whole`, the calling thread's elements go through it instead of compute and
    // consume: each element is still handled once, and in order on the calling thread.
    for (const bool withWhole : {false, true})
        for (const int n : {0, 1, 999, 1000, 1001, 20000}) {
            SCOPED_TRACE(std::string(withWhole ? "with whole, n " : "n ") + std::to_string(n));
            for (int round = 0; round < 20; ++round) {  // repeated: the helper watches between calls
                std::vector<int> computed(n, 0);
                std::vector<int> consumedOrder;
                const auto caller = std::this_thread::get_id();
                bool consumedElsewhere = false;
                const auto compute = [&](int begin, int end) {
                    for (int i = begin; i < end; ++i) ++computed[i];
                };
                const auto consume = [&](int begin, int end) {
                    consumedElsewhere |= std::this_thread::get_id() != caller;
                    for (int i = begin; i < end; ++i) consumedOrder.push_back(i);
                };
                const auto whole = [&](int begin, int end) {
                    compute(begin, end);
                    consume(begin, end);
                };
                if (withWhole)
                    Kernels::SplitWork(n, 1000, compute, consume, whole);
                else
                    Kernels::SplitWork(n, 1000, compute, consume);
                EXPECT_EQ(computed, std::vector<int>(n, 1));
                ASSERT_EQ(consumedOrder.size(), static_cast<size_t>(n));
                for (int i = 0; i < n; ++i) ASSERT_EQ(consumedOrder[i], i);
                EXPECT_FALSE(consumedElsewhere);
            }
        }
}

TEST(SplitWork, SharesThePiecesOnTheGrainWhicheverSideIsSlower) {
    // One side made slow per piece: the other claims more pieces. Every element is still computed
    // once, in pieces whose boundaries are multiples of the grain (a quarter of minimumToSplit)
    // but for n, and consumed in order on the calling thread.
    constexpr int kN = 20007, kGrain = 250;
    for (const bool slowCaller : {false, true}) {
        SCOPED_TRACE(slowCaller ? "slow caller" : "slow helper");
        const auto caller = std::this_thread::get_id();
        std::vector<int> computed(kN, 0), order;
        std::vector<std::pair<int, int>> pieces;
        std::mutex piecesMutex;
        const auto compute = [&](int begin, int end) {
            const bool onCaller = std::this_thread::get_id() == caller;
            if (onCaller == slowCaller) std::this_thread::sleep_for(std::chrono::microseconds(300));
            {
                const std::lock_guard lock(piecesMutex);
                pieces.emplace_back(begin, end);
            }
            for (int i = begin; i < end; ++i) ++computed[i];
        };
        const auto consume = [&](int begin, int end) {
            for (int i = begin; i < end; ++i) order.push_back(i);
        };
        const auto whole = [&](int begin, int end) {
            compute(begin, end);
            consume(begin, end);
        };
        Kernels::SplitWork(kN, 4 * kGrain, compute, consume, whole);
        EXPECT_EQ(computed, std::vector<int>(kN, 1));
        ASSERT_EQ(order.size(), static_cast<size_t>(kN));
        for (int i = 0; i < kN; ++i) ASSERT_EQ(order[i], i);
        for (const auto& [begin, end] : pieces) {
            EXPECT_EQ(begin % kGrain, 0) << begin;
            EXPECT_TRUE(end == kN || end % kGrain == 0) << end;
            EXPECT_LT(begin, end);
        }
    }
}

TEST(SplitWork, RaisesTheFirstErrorInElementOrder) {
    struct Case {
        const char* name;
        int failAt1, failAt2;  // elements whose computation throws (−1: none)
        const char* expected;
    } cases[] = {
        {"near the front", 10, -1, "10"},
        {"near the back", -1, 15000, "15000"},
        {"both: the front's", 10, 15000, "10"},
        {"both beyond the middle: the first", 12000, 19000, "12000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 10; ++round) {
            bool consumedAFailure = false;
            try {
                Kernels::SplitWork(
                    20000, 1000,
                    [&](int begin, int end) {
                        for (int i = begin; i < end; ++i)
                            if (i == c.failAt1 || i == c.failAt2) throw std::runtime_error(std::to_string(i));
                    },
                    [&](int begin, int end) {
                        for (const int failAt : {c.failAt1, c.failAt2})
                            consumedAFailure |= failAt >= begin && failAt < end;
                    });
                FAIL() << "no error";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), c.expected);
            }
            EXPECT_FALSE(consumedAFailure);
        }
    }
}

TEST(SplitWork, CallersOnSeveralThreadsAtOnceEachGetTheirOwnWorkDone) {
    // One helper for the process: a caller that finds it busy does its work alone; either way
    // every element of every caller is computed once and consumed in order on its own thread.
    constexpr int kThreads = 4, kRounds = 200, kN = 3000;
    std::vector<std::string> failures(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            const auto caller = std::this_thread::get_id();
            for (int round = 0; round < kRounds && failures[t].empty(); ++round) {
                std::vector<int> computed(kN, 0);
                std::vector<int> order;
                bool elsewhere = false;
                Kernels::SplitWork(
                    kN, 1000,
                    [&](int begin, int end) {
                        for (int i = begin; i < end; ++i) computed[i] += 1 + t;
                    },
                    [&](int begin, int end) {
                        elsewhere |= std::this_thread::get_id() != caller;
                        for (int i = begin; i < end; ++i) order.push_back(i);
                    });
                bool inOrder = static_cast<int>(order.size()) == kN;
                for (int i = 0; inOrder && i < kN; ++i) inOrder = order[i] == i;
                if (computed != std::vector<int>(kN, 1 + t) || !inOrder || elsewhere)
                    failures[t] = "round " + std::to_string(round);
            }
        });
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], "") << "thread " << t;
}
