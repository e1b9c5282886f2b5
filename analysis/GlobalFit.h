// The global least-squares fit of the threshold power function R = k1·(S − theta1)^Beta1:
// the smallest Σ (ln R_i − ln k1 − Beta1·ln(S_i − theta1))² over k1 ≥ 1e-5, Beta1 ≥ 1e-5 and
// theta1 ≤ MinStimulus − 1e-5, the domain of the minimiser's change of variables (Model2Domain.h).
//
// For a fixed theta1 the model is a straight line of ln R on x = ln(S − theta1), so ln k1 and
// Beta1 follow in closed form (a least-squares line under two lower bounds); what remains is the
// profile SSE(theta1), a function of one variable, and its derivative, which the inner fit's
// residuals give almost for free. It is searched over the whole half-line through
// u = ln(MinStimulus − theta1): a grid over u from the bound of the domain to where theta1 lies so
// far below the stimuli that the profile no longer changes in extended precision, screened in
// double precision with a bound on each value's error; every local minimum of the grid (within
// those bounds) is refined in double precision by safeguarded secant steps on the derivative, and
// each whose value lies within the error bounds of the best is refined again in extended
// precision from there, so that a local minimum is never taken for the global one. A profile
// holds its working storage; any number of them may be used at once on different threads.
#pragma once

#include <vector>

#include "analysis/ProfileSums.h"

namespace UAnalysis {

// The fit at one theta1: ln k1 and Beta1 of the best line under the bounds, whether each lies on
// its bound, and the SSE; `defined` is false where some S − theta1 is not a positive finite number.
struct TProfilePoint {
    long double Theta1 = 0, LnK1 = 0, Beta1 = 0, SSE = 0;
    bool KAtBound = false, BetaAtBound = false, Defined = false;
};

// The global fit: the parameters (k1 exactly 1e-5 where it lies on its bound) and the number of
// profile evaluations the search made in extended and in double precision.
struct TGlobalFit {
    long double K1 = 0, Beta1 = 0, Theta1 = 0;
    long long ProfileEvaluations = 0, QuickEvaluations = 0;
};

class TThresholdProfile {
public:
    // The points stimulus[0 .. n−1] with logRating[i] = ln R_i, and their smallest stimulus; the
    // arrays must outlive the profile. Raises Platform::Exception unless two stimuli differ.
    TThresholdProfile(const long double* stimulus, const long double* logRating, int n, long double minStimulus);

    // The best line at theta1 (at most MinStimulus − 1e-5).
    TProfilePoint At(long double theta1);

    // The global minimum of the profile.
    TGlobalFit Fit();

private:
    struct TStep;
    TProfilePoint Evaluate(long double theta1, long double& slope);
    TStep Exact(long double u);
    TStep Quick(long double u);
    long double ThetaOf(long double u) const;
    static std::vector<long double> Grid(long double uLow, long double uHigh, long double bendLow,
                                         long double bendHigh);

    const long double* stimulus_;
    int n_;
    long double minS_, thetaBound_;            // the smallest stimulus, the domain's end
    long double lnKMin_;                       // ln 1e-5
    long double ybar_ = 0;                     // the mean of ln R
    long double largestOffset_ = 0;            // the largest S − MinStimulus
    long double ycLargest_ = 0;                // the largest |ln R − ȳ|
    Profile::TProfileSums<long double> sums_;  // S − MinStimulus, y − ȳ, x (or x − base), x − x̄
    Profile::TProfileSums<double> quickSums_;  // the same in double precision
    TProfilePoint best_;                       // the best extended point of the search
    long long evaluations_ = 0, quickEvaluations_ = 0;
};

}  // namespace UAnalysis
