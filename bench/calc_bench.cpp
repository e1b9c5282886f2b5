// The whole analysis (CalcEstimates) on 6, 1000 and 10000 points, and the cost of one
// evaluation of the threshold model's objective and gradient against one pass of N glibc
// logarithms (logl) in the same run. The larger data sets are threshold power functions with
// log-normal noise, stimuli spread over 1 .. 1000, from fixed seeds. Times are medians of
// repeated runs.
//
// Usage: calc_bench [--plain]   (--plain: the reference arithmetic, one logarithm per formula)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "analysis/UAnalysis.h"
#include "analysis/UReport.h"

namespace {

using UAnalysis::AnalysisState;

struct DataSet {
    const char* name;
    std::vector<long double> s, r;
};

DataSet Generated(const char* name, int n, unsigned seed) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> stimulus(1.0, 1000.0);
    std::normal_distribution<double> noise(0.0, 0.15);
    DataSet d{name, {}, {}};
    for (int i = 0; i < n; ++i) {
        const long double s = stimulus(random);
        d.s.push_back(s);
        d.r.push_back(2.0L * std::pow(s - 0.8L, 0.4L) * std::exp(static_cast<long double>(noise(random))));
    }
    return d;
}

void Load(const DataSet& d) {
    AnalysisState.NumData = static_cast<int>(d.s.size());
    for (std::size_t i = 0; i < d.s.size(); ++i) {
        AnalysisState.Stimulus[i + 1] = d.s[i];
        AnalysisState.Rating[i + 1] = d.r[i];
    }
}

// Median seconds of `runs` calls of f.
double Median(int runs, const std::function<void()>& f) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        t.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// Seconds of CalcEstimates alone: the report is opened and its listing written before the
// clock starts (the calculate command does that part), and closed after it stops.
double Calculate() {
    UReport::OpenReport("/dev/null");
    UReport::WriteHeaderAndListing();
    const auto t0 = std::chrono::steady_clock::now();
    UAnalysis::CalcEstimates();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    UReport::CloseReport();
    return seconds;
}

volatile long double gSink;

}  // namespace

int main(int argc, char** argv) {
    const bool plain = argc > 1 && std::strcmp(argv[1], "--plain") == 0;
    UAnalysis::SetPlainArithmetic(plain);
    const DataSet sets[] = {
        {"six points", {10, 20, 40, 80, 160, 320}, {2.0L, 2.6L, 4.1L, 6.3L, 9.8L, 15.2L}},
        Generated("1000 points", 1000, 1000),
        Generated("10000 points", 10000, 10000),
    };
    std::printf("arithmetic: %s\n", plain ? "plain (one logarithm per formula)" : "fast");
    std::printf("%-13s %10s %6s %5s %11s %11s %11s %7s %11s\n", "data set", "calc ms", "obj", "grad", "obj us",
                "grad us", "logl us", "ratio", "budget ms");
    for (const auto& d : sets) {
        Load(d);
        Calculate();
        const long long objectiveCalls = AnalysisState.ObjectiveCalls;
        const long long gradientCalls = AnalysisState.GradientCalls;
        const int n = AnalysisState.NumData;
        const int runs = n >= 10000 ? 9 : 31;
        std::vector<double> calcTimes;
        for (int i = 0; i < runs; ++i) calcTimes.push_back(Calculate());
        std::sort(calcTimes.begin(), calcTimes.end());
        const double calc = calcTimes[calcTimes.size() / 2];

        // One objective and one gradient evaluation at the minimum found, inside a calculation's
        // state (the logarithms of the ratings are known then).
        UTypeDefMat::TVector z, g;
        z[1] = std::sqrt(AnalysisState.EstK1 - 1e-5L);
        z[2] = std::sqrt(AnalysisState.EstBeta1 - 1e-5L);
        z[3] = std::sqrt((AnalysisState.MinStimulus - 1e-5L) - AnalysisState.EstTheta1);
        double objective = 0, gradient = 0;
        UAnalysis::TimeInsideCalculation([&] {
            objective = Median(301, [&] { gSink = UAnalysis::ThresholdObjective(z, 3); });
            gradient = Median(301, [&] { UAnalysis::ThresholdGradient(z, 3, g); });
        });
        // One pass of N glibc logarithms over the same stimuli.
        const double logl = Median(301, [&] {
            long double s = 0;
            for (int i = 1; i <= n; ++i) s += std::log(AnalysisState.Stimulus[i] + 0.5L);
            gSink = s;
        });
        const double budget = 0.35 * (objectiveCalls + 2.0 * gradientCalls) * logl;
        std::printf("%-13s %10.3f %6lld %5lld %11.2f %11.2f %11.2f %7.3f %11.3f\n", d.name, calc * 1e3, objectiveCalls,
                    gradientCalls, objective * 1e6, gradient * 1e6, logl * 1e6, objective / logl, budget * 1e3);
    }
    std::printf("ratio: one objective evaluation / one pass of N logl; budget: 0.35 x (obj + 2 grad) x logl pass\n");
    return 0;
}
