// Further statistics of a finished calculation, for the batch analyser's machine-readable
// output: the likelihood-ratio test with its p-value taken directly from the upper tail, the
// small-sample AIC, the r² of the log-log fit and the standard errors of both models'
// parameters. Everything is computed from a data set and the results of its finished
// analysis; nothing here writes to the report.
//
// N is NumData, p the number of parameters (2 for model 1, 3 for model 2), s² = SSE / (N − p).
#pragma once

#include <optional>

#include "analysis/UAnalysis.h"

namespace UStatistics {

// A value that is undefined for the data at hand (too few points, a singular matrix).
using TOptional = std::optional<long double>;

struct TStatistics {
    // 2 · (LogLik1 − LogLik0) and its chi-square(1) upper tail (1 for a statistic ≤ 0).
    long double LRStatistic = 0;
    long double LRPValue = 0;
    // AIC + 2p(p + 1) / (N − p − 1); undefined where N − p − 1 ≤ 0.
    TOptional AICc0, AICc1;
    // 1 − SSE0 / Σ (ln R − mean ln R)²; undefined when every rating is the same.
    TOptional RSquared0;
    // Model 1: from s² (XᵀX)⁻¹ of the regression of ln R on ln S; the error of k by the delta
    // method, k · SE(ln k).
    TOptional StdErrK, StdErrBeta;
    // Model 2: from s² (JᵀJ)⁻¹, J the Jacobian of the log residuals with respect to
    // (k1, Beta1, theta1) at the point the minimiser returned.
    TOptional StdErrK1, StdErrBeta1, StdErrTheta1;
    // How often the minimiser called the objective and the gradient.
    long long ObjectiveCalls = 0, GradientCalls = 0;
};

// The statistics of an analysis of `data` that ended normally with `results`. A quantity whose arithmetic would fault,
// or whose matrix MatInverse reports singular, is left undefined.
TStatistics CalcStatistics(const UAnalysis::TDataSet& data, const UAnalysis::TResults& results);

// Upper tail of the chi-square distribution with one degree of freedom, erfc(√(x/2)), taken
// directly so that small tails keep their digits; 1 for x ≤ 0.
long double ChiSquare1UpperTail(long double x);

}  // namespace UStatistics
