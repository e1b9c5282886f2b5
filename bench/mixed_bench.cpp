// The mixed model's share of a study's analysis: reads a table as magest-study does, then runs
// the whole analysis (Study::AnalyseStudy, magest-study's options) without the mixed model and
// with it, and the mixed model alone on the analysed points, best of REPEATS each; prints the
// times and the model's figures (for setting beside R's lmer, bench/mixed_bench.sh).
//   mixed_bench [--model-only] REPEATS TABLE [magest-study's reading and analysis options]
// --model-only: the analysis once with its default options, then the model alone.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "results/StudyRequest.h"
#include "study/StudyAnalysis.h"

namespace {

double Seconds(const std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The process's CPU time (all threads), steadier than the wall clock on a loaded machine.
double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

void PrintModel(const Study::TMixedModel& m) {
    std::printf("%s\n%s (%d points, %d observers) REML criterion %.10Lg\n", m.Formula.c_str(),
                m.Fitted ? "fitted" : "not fitted", m.NumData, m.Observers, m.REMLCriterion.value_or(0));
    for (const Study::TFixedEffect& f : m.FixedEffects)
        std::printf("  %-30s %14.8Lg %12.6Lg df %10.4Lg\n", f.Term.c_str(), f.Estimate, f.StdError, f.DF.value_or(0));
    if (m.ConditionTest)
        std::printf("  F %.6Lg on %.0Lg and %.4Lg df; LR chi-square %.6Lg on %d df\n", m.ConditionTest->F.value_or(0),
                    m.ConditionTest->NumDF.value_or(0), m.ConditionTest->DenDF.value_or(0),
                    m.ConditionTest->LRChiSquare.value_or(0), m.ConditionTest->LRDF);
    if (!m.Note.empty()) std::printf("  note: %s\n", m.Note.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const bool modelOnly = argc > 1 && std::string(argv[1]) == "--model-only";
    if (argc < 3 + modelOnly) {
        std::cerr << "usage: mixed_bench [--model-only] REPEATS TABLE [options]\n";
        return 2;
    }
    const int repeats = std::max(1, std::stoi(argv[1 + modelOnly]));
    Results::TStudyRequest request;
    std::string error;
    if (!Results::ParseRequest(std::vector<std::string>(argv + 2 + modelOnly, argv + argc), request, error)) {
        std::cerr << error << "\n";
        return 2;
    }
    try {
        auto start = std::chrono::steady_clock::now();
        const Study::TStudyData study = Results::ReadStudy(request);
        std::printf("reading: %.2f s\n", Seconds(start));
        Study::TAnalysisOptions options = Results::AnalysisOptions(request);
        Study::TStudyResults results;
        for (const bool mixed : {false, true}) {
            options.Mixed.Fit = mixed;
            if (modelOnly && mixed) break;
            double best = 1e300, bestCpu = 1e300;
            for (int r = 0; r < (modelOnly ? 1 : repeats); ++r) {
                start = std::chrono::steady_clock::now();
                const double cpu = CpuSeconds();
                results = Study::AnalyseStudy(study, options);
                best = std::min(best, Seconds(start));
                bestCpu = std::min(bestCpu, CpuSeconds() - cpu);
            }
            std::printf("analysis %s the mixed model: %.3f s wall, %.3f s CPU\n", mixed ? "with" : "without", best,
                        bestCpu);
        }
        // The model alone, on the points the observers' fits used.
        std::vector<Study::TMixedPoints> points;
        for (std::size_t o = 0; o < results.Observers.size(); ++o) {
            const Study::TObserverResult& r = results.Observers[o];
            if (!r.Analysed()) continue;
            const auto c = std::find(study.Conditions.begin(), study.Conditions.end(), study.Observers[o].Condition);
            points.push_back({r.Observer, static_cast<std::size_t>(c - study.Conditions.begin()), &*r.Fitted});
        }
        double best = 1e300, bestCpu = 1e300;
        for (int r = 0; r < repeats; ++r) {
            start = std::chrono::steady_clock::now();
            const double cpu = CpuSeconds();
            results.Mixed = Study::FitMixedModel(study.Conditions, study.HasCondition, points, options.Mixed);
            best = std::min(best, Seconds(start));
            bestCpu = std::min(bestCpu, CpuSeconds() - cpu);
        }
        std::printf("mixed model alone: %.3f s wall, %.3f s CPU\n", best, bestCpu);
        PrintModel(results.Mixed);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
