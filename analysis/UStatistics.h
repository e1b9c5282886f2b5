// Further statistics of a finished calculation, for the batch analyser's machine-readable
// output: the likelihood-ratio test with its p-value taken directly from the upper tail, the
// small-sample AIC, the r² of the log-log fit and the standard errors of both models'
// parameters. Everything is computed from a data set and the results of its finished
// analysis; nothing here writes to the report.
//
// N is NumData, p the number of parameters of the fitted curve (2 for model 1, 3 for model 2),
// s² = SSE / (N − p). A statistic is given only where it holds: model 1 needs N ≥ 3 (one
// residual degree of freedom) for its errors, intervals and r²; model 2 needs three distinct
// stimuli to be identified and N ≥ 4 for its errors, intervals and every test that compares
// the models (likelihood ratio, F, AICc1, Akaike weights).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/UAnalysis.h"

namespace UStatistics {

// A value that is undefined for the data at hand (too few points, a singular matrix).
using TOptional = std::optional<long double>;

struct TStatistics {
    // The distinct stimuli of the data set; model 2 is identified with at least three.
    int DistinctStimuli = 0;
    bool Model2Identified = false;
    // Model 2 identified with a residual degree of freedom (N ≥ 4) and a positive SSE1: its
    // errors, intervals and the tests that compare the models hold.
    bool Model2Tested = false;
    // Why statistics are left out, in words ("two distinct stimuli: model 2 not identified; no
    // residual degree of freedom for model 1"); empty when every one holds.
    std::string Note;
    // 2 · (LogLik1 − LogLik0), never below 0, and its chi-square(1) upper tail.
    TOptional LRStatistic, LRPValue;
    // The small-sample AIC with sigma counted as a parameter (K = p + 1: 3 and 4), as the field
    // and R count it: −2 ln L + 2K + 2K(K + 1) / (N − K − 1), ln L the full normal
    // log-likelihood, LogLik − (N/2) ln 2π; undefined where N − K − 1 ≤ 0 or where the model's
    // statistics do not hold.
    TOptional AICc0, AICc1;
    // 1 − SSE0 / Σ (ln R − mean ln R)²; undefined when every rating is the same or N < 3.
    TOptional RSquared0;
    // Model 1: from s² (XᵀX)⁻¹ of the regression of ln R on ln S; the error of k by the delta
    // method, k · SE(ln k).
    TOptional StdErrK, StdErrBeta;
    // Model 2: from s² (JᵀJ)⁻¹, J the Jacobian of the log residuals with respect to
    // (k1, Beta1, theta1) at the point the minimiser returned.
    TOptional StdErrK1, StdErrBeta1, StdErrTheta1;
    // Model 1's exact 95 % intervals of k and Beta from the regression on the log scale (Student's
    // t with N − 2 degrees of freedom; k = e^(ln k) at the ends of ln k's interval).
    TOptional KLow95, KHigh95, BetaLow95, BetaHigh95;
    // Model 2's 95 % profile-likelihood intervals (ProfileIntervals); an end that does not close
    // inside its parameter's range is undefined. ProfileImprovedSSE1: a profile found a smaller
    // SSE than the minimiser did, and the intervals refer to it.
    TOptional K1Low95, K1High95, Beta1Low95, Beta1High95, Theta1Low95, Theta1High95;
    bool ProfileImprovedSSE1 = false;
    // The interval ends that lie on a bound of model 2's domain, joined by "+" ("K1Low95").
    std::string IntervalEndsAtBound;
    // The extra-sum-of-squares F test of the threshold, (SSE0 − SSE1) / (SSE1 / (N − 3)), and its
    // p-value from F(1, N − 3).
    TOptional FStatistic, FPValue;
    // The Akaike weights of the two models from their AICc.
    TOptional AkaikeWeight0, AkaikeWeight1;
    // How often the minimiser called the objective and the gradient.
    long long ObjectiveCalls = 0, GradientCalls = 0;
};

// The statistics of an analysis of `data` that ended normally with `results`. A quantity whose arithmetic would fault,
// or whose matrix MatInverse reports singular, is left undefined.
// The profile intervals take the arithmetic paths `options` chooses (the same bits by each; the
// first form uses the defaults).
TStatistics CalcStatistics(const UAnalysis::TDataSet& data, const UAnalysis::TResults& results);
TStatistics CalcStatistics(const UAnalysis::TDataSet& data, const UAnalysis::TResults& results,
                           const UAnalysis::TOptions& options);

// Why `data` cannot be fitted, in a researcher's words: too few points, a rating or stimulus
// not positive, fewer than two distinct stimuli, the ratings all equal; empty when none of
// these holds.
std::string UnfittableReason(const UAnalysis::TDataSet& data);

// Runs `analyse` on `data`. An arithmetic fault or a singular matrix it raises is raised again
// as a Platform::Exception that gives the reason first and the analysis's message in brackets
// ("the ratings are all equal (Invalid floating point operation)"); other errors pass as they are.
void ExplainingFailures(const UAnalysis::TDataSet& data, const std::function<void()>& analyse);

// Upper tail of the chi-square distribution with one degree of freedom, erfc(√(x/2)), taken
// directly so that small tails keep their digits; 1 for x ≤ 0.
long double ChiSquare1UpperTail(long double x);

}  // namespace UStatistics
