// The choices of one analysis (how model 2 is fitted, and the arithmetic paths that tests and
// benchmarks compare), apart from UAnalysis.h so that the model's own code can take them without
// including the module that runs it.
#pragma once

namespace UAnalysis {

// How model 2 is fitted. Specified: the conjugate-gradient minimiser from model 1's estimates, as
// the window has always fitted it. Global: the least-squares minimum of the same objective over
// the same domain (k1 ≥ 1e-5, Beta1 ≥ 1e-5, theta1 ≤ MinStimulus − 1e-5), through the profile
// over theta1.
enum class TThresholdFit { Specified, Global };

// The choices of one analysis, passed as a value (nothing below the windows reads a
// process-wide switch).
struct TOptions {
    TThresholdFit ThresholdFit = TThresholdFit::Specified;
    // The arithmetic paths. Each gives the same bits, call counts and report as every other
    // choice; tests and benchmarks compare them. PlainArithmetic: model 2 takes every logarithm
    // afresh where the formulas name it and none of the model's fast paths below runs.
    bool PlainArithmetic = false;
    // Model 2's minimiser is told on which side of a level the objective lies from sums in
    // double precision where their error bound settles it.
    bool SideJudgement = true;
    // Model 2's recent sums answer again where the minimiser comes back to their parameters.
    bool RecentSums = true;
    // The searches of the profile intervals screen their points in double precision first.
    bool QuickScreening = true;
};

}  // namespace UAnalysis
