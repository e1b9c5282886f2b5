// SplitWork: every element computed exactly once, consumed in order on the calling thread, and
// an error of either half raised to the caller (the first half's first).
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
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

TEST(SplitWork, RaisesTheErrorOfTheFirstFailingHalf) {
    struct Case {
        const char* name;
        int failAt1, failAt2;  // elements whose computation throws (−1: none)
        const char* expected;
    } cases[] = {
        {"first half", 10, -1, "10"},
        {"second half", -1, 15000, "15000"},
        {"both halves: the first half's error", 10, 15000, "10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 10; ++round) {
            bool consumedAfterError = false;
            try {
                Kernels::SplitWork(
                    20000, 1000,
                    [&](int begin, int end) {
                        for (int i = begin; i < end; ++i)
                            if (i == c.failAt1 || i == c.failAt2) throw std::runtime_error(std::to_string(i));
                    },
                    [&](int begin, int) { consumedAfterError |= begin == 0 && c.failAt1 >= 0; });
                FAIL() << "no error";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), c.expected);
            }
            EXPECT_FALSE(consumedAfterError);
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
