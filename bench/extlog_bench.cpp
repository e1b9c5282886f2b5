// Nanoseconds per natural logarithm of an extended real: the C library's logl, Platform::ExtLog
// one argument at a time, and Platform::ExtLogArray (best path and each available path), on
// 10000 arguments spread like stimuli minus a threshold (log-uniform over 1..1000, random low
// bits). Each figure is the median of repeated passes over the whole array, with the fastest pass
// beside it (on a busy machine the median suffers first).
//
// Usage: extlog_bench [passes]   (default 101)
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "platform/ExtLog.h"

namespace {

constexpr std::size_t kCount = 10000;

struct Timing {
    double median;
    double fastest;
};

Timing NsPerElement(int passes, const std::function<void()>& pass) {
    std::vector<double> ns;
    pass();  // warm the caches and the dispatch
    for (int p = 0; p < passes; ++p) {
        const auto t0 = std::chrono::steady_clock::now();
        pass();
        const auto t1 = std::chrono::steady_clock::now();
        ns.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count() / kCount);
    }
    std::sort(ns.begin(), ns.end());
    return {ns[ns.size() / 2], ns.front()};
}

void Report(const char* name, Timing t) {
    char med[32], fast[32];
    *std::to_chars(med, med + sizeof med - 1, t.median, std::chars_format::fixed, 2).ptr = '\0';
    *std::to_chars(fast, fast + sizeof fast - 1, t.fastest, std::chars_format::fixed, 2).ptr = '\0';
    std::printf("%-28s %8s ns per logarithm (fastest pass %s)\n", name, med, fast);
}

}  // namespace

int main(int argc, char** argv) {
    int passes = 101;
    if (argc > 1) std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), passes);

    std::mt19937_64 rng(12345);
    std::uniform_real_distribution<double> expo(0.0, 3.0);
    std::vector<long double> x(kCount), y(kCount);
    for (auto& v : x) {
        // 10^u with u uniform in [0, 3), then random bits below the double's 53.
        const long double base = std::pow(10.0L, static_cast<long double>(expo(rng)));
        v = base * (1.0L + static_cast<long double>(rng() >> 11) * 0x1p-116L);
    }

    long double sink = 0.0L;
    Report("glibc logl", NsPerElement(passes, [&] {
               for (std::size_t i = 0; i < kCount; ++i) y[i] = std::log(x[i]);
           }));
    sink += y[kCount / 2];
    Report("ExtLog (scalar)", NsPerElement(passes, [&] {
               for (std::size_t i = 0; i < kCount; ++i) y[i] = Platform::ExtLog(x[i]);
           }));
    sink += y[kCount / 2];
    Report("ExtLogArray", NsPerElement(passes, [&] { Platform::ExtLogArray(x.data(), y.data(), kCount); }));
    sink += y[kCount / 2];

    const struct {
        Platform::ExtLogPath path;
        const char* name;
    } paths[] = {{Platform::ExtLogPath::Portable, "ExtLogArray, portable"},
                 {Platform::ExtLogPath::Fma, "ExtLogArray, FMA scalar"},
                 {Platform::ExtLogPath::Avx2, "ExtLogArray, AVX2"},
                 {Platform::ExtLogPath::Avx512, "ExtLogArray, AVX-512"}};
    for (const auto& p : paths) {
        if (!Platform::ExtLogPathAvailable(p.path)) continue;
        Report(p.name, NsPerElement(passes, [&] { Platform::ExtLogArrayOn(p.path, x.data(), y.data(), kCount); }));
        sink += y[kCount / 2];
    }
    // Keep the results alive.
    if (sink == 0.123L) std::puts("");
    return 0;
}
