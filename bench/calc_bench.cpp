// The whole analysis (UAnalysis::Analyse, no report) on 6, 24, 1000 and 10000 points, the
// statistics computed after it for the JSON output (UStatistics::CalcStatistics, the profile
// intervals included), the cost of
// one evaluation of the threshold model's objective and gradient against one pass of N glibc
// logarithms (logl) in the same run, and two analyses of the largest set one after the other
// against the same two at once on two threads. The larger data sets are threshold power
// functions with log-normal noise, stimuli spread over 1 .. 1000, from fixed seeds. Times are
// medians of repeated runs.
//
// Usage: calc_bench [--plain] [--no-side] [--no-recent] [--no-screening] [DATAFILE...]
//   --plain: the reference arithmetic, one logarithm per formula; --no-…: the fast arithmetic
//   without one of its paths (the side judgement, the recent sums, the split over two cores, the
//   profile intervals' quick screening), to measure what each gains; data files (as magest-batch
//   reads them) in place of the built-in data sets, to set a whole run of magest-batch on a file
//   beside the analysis of the same points.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "analysis/GlobalFit.h"
#include "analysis/ThresholdModel.h"
#include "analysis/UAnalysis.h"
#include "analysis/UStatistics.h"
#include "platform/CheckedMath.h"
#include "platform/ExtLog.h"
#include "tables/DataFile.h"

namespace {

struct DataSet {
    const char* name;
    UAnalysis::TDataSet points;
};

DataSet Generated(const char* name, int n, unsigned seed) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> stimulus(1.0, 1000.0);
    std::normal_distribution<double> noise(0.0, 0.15);
    DataSet d{name, {}};
    for (int i = 0; i < n; ++i) {
        const long double s = stimulus(random);
        d.points.Stimulus.push_back(s);
        d.points.Rating.push_back(2.0L * std::pow(s - 0.8L, 0.4L) * std::exp(static_cast<long double>(noise(random))));
    }
    return d;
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

volatile long double gSink;

const UAnalysis::TOptions kGlobal{UAnalysis::TThresholdFit::Global};

UAnalysis::TResults AnalyseGlobally(const UAnalysis::TDataSet& data) {
    UAnalysis::TResults results;
    UAnalysis::Analyse(data, results, nullptr, kGlobal);
    return results;
}

// The global fit of model 2 alone (the profile and its search, the logarithms of the ratings
// known, as inside an analysis).
UAnalysis::TGlobalFit GlobalFitAlone(const UAnalysis::TDataSet& data, const std::vector<long double>& logRating,
                                     long double minStimulus) {
    UAnalysis::TThresholdProfile profile(data.Stimulus.data(), logRating.data(), static_cast<int>(data.Stimulus.size()),
                                         minStimulus);
    return profile.Fit();
}

// The whole analysis with the global fit of model 2 beside the specified one on each set: the
// times, the global fit's profile evaluations, and the two fits' SSE1. The model-2 fits alone:
// the global one timed by itself, the specified one as the specified analysis less what the
// global analysis spends outside its fit (model 1, the statistics after model 2).
void GlobalBeside(const std::vector<DataSet>& sets) {
    std::printf("\n%-13s %12s %12s %7s %11s %11s %7s %5s %5s %26s %26s\n", "data set", "specified ms", "global ms",
                "ratio", "fit ms", "global fit", "ratio", "evals", "quick", "SSE1 specified", "SSE1 global");
    for (const auto& d : sets) {
        const int runs = d.points.Stimulus.size() >= 10000 ? 9 : 31;
        const UAnalysis::TResults specified = UAnalysis::Analyse(d.points), global = AnalyseGlobally(d.points);
        std::vector<long double> logRating;
        for (const long double r : d.points.Rating) logRating.push_back(Platform::Ln(r));
        const double tSpecified = Median(runs, [&] { gSink = UAnalysis::Analyse(d.points).PValue; });
        const double tGlobal = Median(runs, [&] { gSink = AnalyseGlobally(d.points).PValue; });
        const UAnalysis::TGlobalFit fit = GlobalFitAlone(d.points, logRating, global.MinStimulus);
        const double tFit =
            Median(runs, [&] { gSink = GlobalFitAlone(d.points, logRating, global.MinStimulus).Theta1; });
        const double tSpecifiedFit = tSpecified - (tGlobal - tFit);
        std::printf("%-13s %12.4f %12.4f %7.3f %11.4f %11.4f %7.3f %5lld %5lld %26.19Le %26.19Le\n", d.name,
                    tSpecified * 1e3, tGlobal * 1e3, tGlobal / tSpecified, tSpecifiedFit * 1e3, tFit * 1e3,
                    tFit / tSpecifiedFit, fit.ProfileEvaluations, fit.QuickEvaluations, specified.SSE1, global.SSE1);
    }
    std::printf(
        "ratio: global / specified (the whole analysis, model 1 included, then the model-2 fits alone);\n"
        "evals, quick: profile evaluations in extended and in double precision\n");
}

// A study's work with the global fit: 5000 observers of 8 points each (threshold power functions
// with log-normal noise, stimuli 1 .. 100, a fixed seed), analysed one after the other on one
// thread.
void GlobalStudy() {
    constexpr int kObservers = 5000, kPoints = 8;
    std::vector<UAnalysis::TDataSet> observers;
    for (int o = 0; o < kObservers; ++o) {
        std::mt19937_64 random(static_cast<unsigned>(o) + 1);
        std::uniform_real_distribution<double> threshold(0.0, 0.9), exponent(0.2, 1.5), noise(-0.2, 0.2);
        const long double theta = threshold(random), beta = exponent(random);
        UAnalysis::TDataSet d;
        for (int i = 0; i < kPoints; ++i) {
            const long double s = std::pow(100.0L, static_cast<long double>(i) / (kPoints - 1));
            d.Stimulus.push_back(s);
            d.Rating.push_back(3.0L * std::pow(s - theta, beta) * std::exp(static_cast<long double>(noise(random))));
        }
        observers.push_back(d);
    }
    long long evaluations = 0;
    const double seconds = Median(3, [&] {
        evaluations = 0;
        for (const auto& d : observers) evaluations += AnalyseGlobally(d).ObjectiveEvaluations;
    });
    std::printf("global fit of %d observers x %d points on one thread: %.3f s (%.1f us each, %.1f evaluations)\n",
                kObservers, kPoints, seconds, seconds / kObservers * 1e6,
                static_cast<double>(evaluations) / kObservers);
}

}  // namespace

int main(int argc, char** argv) {
    UAnalysis::TOptions options;
    const struct {
        const char* flag;
        bool UAnalysis::TOptions::*path;
        bool value;
    } kFlags[] = {{"--plain", &UAnalysis::TOptions::PlainArithmetic, true},
                  {"--no-side", &UAnalysis::TOptions::SideJudgement, false},
                  {"--no-recent", &UAnalysis::TOptions::RecentSums, false},
                  {"--no-screening", &UAnalysis::TOptions::QuickScreening, false}};
    int first = 1;
    for (bool found = true; found && first < argc;) {
        found = false;
        for (const auto& f : kFlags)
            if (std::strcmp(argv[first], f.flag) == 0) {
                options.*f.path = f.value;
                found = true;
            }
        first += found ? 1 : 0;
    }
    const bool plain = options.PlainArithmetic;
    std::vector<DataSet> sets;
    for (int i = first; i < argc; ++i) {
        const char* slash = std::strrchr(argv[i], '/');
        DataSet d{slash ? slash + 1 : argv[i], {}};
        const auto contents = Tables::ReadDataFile(argv[i]);
        if (!contents.Complete ||
            Tables::ConvertDataRows(contents.Rows, UAnalysis::MaxData, d.points.Stimulus, d.points.Rating) != 0) {
            std::fprintf(stderr, "%s: not a data file magest-batch would analyse\n", argv[i]);
            return 2;
        }
        sets.push_back(d);
    }
    if (sets.empty())
        sets = {
            {"six points", {{10, 20, 40, 80, 160, 320}, {2.0L, 2.6L, 4.1L, 6.3L, 9.8L, 15.2L}}},
            Generated("24 points", 24, 24),
            Generated("1000 points", 1000, 1000),
            Generated("10000 points", 10000, 10000),
        };
    std::printf("arithmetic: %s%s%s%s\n", plain ? "plain (one logarithm per formula)" : "fast",
                options.SideJudgement ? "" : ", no side judgement", options.RecentSums ? "" : ", no recent sums",
                options.QuickScreening ? "" : ", no quick screening");
    std::printf("%-13s %10s %9s %6s %5s %11s %11s %11s %7s %11s %9s %6s\n", "data set", "calc ms", "stats ms", "obj",
                "grad", "obj us", "grad us", "logl us", "ratio", "budget ms", "logs ms", "x logs");
    for (const auto& d : sets) {
        const UAnalysis::TDataSet& data = d.points;
        UAnalysis::TResults results;
        UAnalysis::Analyse(data, results, nullptr, options);
        const int n = results.NumData;
        const double calc = Median(n >= 10000 ? 9 : 31, [&] {
            UAnalysis::TResults r;
            UAnalysis::Analyse(data, r, nullptr, options);
            gSink = r.PValue;
        });
        const double stats = Median(n >= 10000 ? 9 : 31, [&] {
            gSink = UStatistics::CalcStatistics(data, results, options).K1High95.value_or(0.0L);
        });

        // One objective and one gradient evaluation at the minimum found, with the logarithms of
        // the ratings known, as inside an analysis.
        std::vector<long double> logRating;
        for (const long double r : data.Rating) logRating.push_back(Platform::Ln(r));
        UAnalysis::TThresholdModel model(data.Stimulus.data(), data.Rating.data(), n);
        model.UseLogRatings(logRating.data(), options);
        model.SetMinStimulus(results.MinStimulus);
        UTypeDefMat::TVector z, g;
        model.ParamsToZ(results.EstK1, results.EstBeta1, results.EstTheta1, z);
        // Each call a little way from the last, so that none comes from the model's recent sums.
        const long double z1 = z[1];
        long long step = 0;
        const double objective = Median(301, [&] {
            z[1] = z1 * (1.0L + 1e-15L * static_cast<long double>(++step));
            gSink = model.Objective(z);
        });
        z[1] = z1;
        const double gradient = Median(301, [&] { model.Gradient(z, g); });
        // One pass of N glibc logarithms over the same stimuli.
        const double logl = Median(301, [&] {
            long double s = 0;
            for (const long double x : data.Stimulus) s += std::log(x + 0.5L);
            gSink = s;
        });
        const double budget = 0.35 * (results.ObjectiveCalls + 2.0 * results.GradientCalls) * logl;
        // The analysis's own logarithms: one pass of the fast logarithm over the N points per
        // call of the objective or the gradient (the differences S − theta), taken alone.
        std::vector<long double> logs(data.Stimulus.size());
        const long long passes = results.ObjectiveCalls + results.GradientCalls;
        const double logsTime = Median(n >= 10000 ? 9 : 31, [&] {
            for (long long p = 0; p < passes; ++p)
                Platform::ExtLogArray(data.Stimulus.data(), logs.data(), logs.size());
            gSink = logs[0];
        });
        std::printf("%-13s %10.3f %9.3f %6lld %5lld %11.2f %11.2f %11.2f %7.3f %11.3f %9.3f %6.2f\n", d.name,
                    calc * 1e3, stats * 1e3, results.ObjectiveCalls, results.GradientCalls, objective * 1e6,
                    gradient * 1e6, logl * 1e6, objective / logl, budget * 1e3, logsTime * 1e3, calc / logsTime);
    }
    std::printf("stats: the statistics and profile intervals after the analysis (magest-batch --json)\n");
    std::printf("ratio: one objective evaluation / one pass of N logl; budget: 0.35 x (obj + 2 grad) x logl pass\n");
    std::printf("logs: (obj + grad) passes of the fast logarithm over the N points; x logs: calc / logs\n");
    std::printf(
        "(the analysis itself takes fewer passes: a point evaluated again comes from the model's recent\n"
        " sums, and where the minimiser only needs the side of a value on which the objective lies, sums\n"
        " in double precision tell it at most points)\n");

    // Two analyses of the last set: one after the other, then at once on two threads.
    const UAnalysis::TDataSet& largest = sets.back().points;
    const double sequential = Median(5, [&] {
        gSink = UAnalysis::Analyse(largest).PValue;
        gSink = UAnalysis::Analyse(largest).PValue;
    });
    const double concurrent = Median(5, [&] {
        std::thread other([&] { gSink = UAnalysis::Analyse(largest).PValue; });
        gSink = UAnalysis::Analyse(largest).PValue;
        other.join();
    });
    std::printf("two analyses of %s: one after the other %.3f ms, at once on two threads %.3f ms\n", sets.back().name,
                sequential * 1e3, concurrent * 1e3);
    GlobalBeside(sets);
    GlobalStudy();
    return 0;
}
