// The 95 % profile-likelihood intervals of the threshold power function's parameters. For a
// fixed value of one parameter the other two are refitted; the interval holds the values whose
// profile SSE_p satisfies N · ln(SSE_p / SSE1) ≤ χ²₁(0.95). The fits use the structure of the
// model instead of the minimiser: for a fixed theta1 the model is linear in ln k1 and Beta1, so
// the inner fit is a regression in closed form (ProfileFit.h), and every profile is a
// one-dimensional search over theta1 (ProfileSearch.h): secant steps on the derivative over
// theta1, which the inner fit's sums give in closed form, for the profile's minimum (a global
// fit's own where the analysis fitted globally) and for the largest and smallest Beta1 and ln k1
// over theta1's interval, a rising zero for the ends of theta1's interval. Sums in double
// precision with error bounds screen the searches' points first (TOptions::QuickScreening;
// ProfileScreening.h), without changing a bit.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "analysis/UAnalysis.h"

namespace Profile {

// The 0.95 quantile of chi-square with one degree of freedom (mpmath, 40 digits).
inline constexpr long double kChiSquare1Quantile95 = 3.841458820694125958361375437362596846L;

struct TProfileIntervals {
    // The ends of each interval; empty where the profile does not rise to the quantile inside
    // the parameter's range (k1 or Beta1 towards 0 or without bound, theta1 towards the
    // smallest stimulus or towards −∞), or where it cannot be computed.
    std::optional<long double> K1Low95, K1High95, Beta1Low95, Beta1High95, Theta1Low95, Theta1High95;
    // The smallest SSE of model 2 found: the minimiser's SSE1, or a smaller one a profile found
    // (ImprovedSSE1), which the intervals then refer to.
    long double SSE1 = 0;
    bool ImprovedSSE1 = false;
    // The ends that lie on a bound of the fit's domain (BoundedProfileIntervals), joined by "+".
    std::string IntervalEndsAtBound;
};

// The intervals of an analysis of `data` that ended normally with `results`, by the arithmetic
// paths `options` chooses (the same bits by each; the first form uses the defaults), on the
// fit's domain: where the region within the quantile reaches beyond it, BoundedProfileIntervals.
TProfileIntervals ProfileIntervals(const UAnalysis::TDataSet& data, const UAnalysis::TResults& results,
                                   const UAnalysis::TOptions& options);
TProfileIntervals ProfileIntervals(const UAnalysis::TDataSet& data, const UAnalysis::TResults& results);

// The profile intervals of the threshold power function on the fit's own domain (k1 ≥ 1e-5,
// Beta1 ≥ 1e-5, theta1 ≤ MinStimulus − 1e-5), for the data sets whose 95 % region reaches
// beyond it (an exponential-like observer: k1 towards 0, theta1 towards −∞; a threshold at the
// smallest stimulus: Beta1 towards 0). The intervals refer to the least-squares minimum over the
// domain (TThresholdProfile), so that the global fit's estimates always lie inside their own
// intervals. For a fixed theta1 the region of (ln k1, Beta1) within the quantile is an ellipse
// cut by the two lower bounds; its extremes in ln k1 and Beta1 follow in closed form, and each
// interval is the union of them over theta1's interval, one search over theta1 each
// (ProfileIntervalsOnDomain.cpp).
//
// The intervals on the domain of an analysis of `data` that ended with `results`; an end on a
// bound of the domain is that bound and is named in IntervalEndsAtBound. None is left empty for
// an end the profile reaches; an end is empty where the profile never rises to the quantile:
// theta1's lower end where the constant fit, ln R at its mean, lies within the quantile (the
// bounds lift the profile only where MinStimulus − theta1 exceeds every number). Beta1 and k1
// always have upper ends here: k1's bound closes the valley towards theta1 → −∞ in which Beta1
// grows without end, and along theta1 → −∞ on the domain Beta1 falls towards 0.
TProfileIntervals BoundedProfileIntervals(const UAnalysis::TDataSet& data, const UAnalysis::TResults& results);

// Whether intervals computed with k1 and Beta1 free of their bounds and theta1 free up to the
// smallest stimulus stay inside the domain: each lower end of k1 and Beta1 and theta1's upper
// end present and within its bound. Then the whole region lies inside and the intervals on the
// domain are the same.
bool InsideDomain(const TProfileIntervals& intervals, long double minStimulus);

namespace Detail {
// Whether an estimate of model 2 lies exactly on a bound of the fit's domain, as the global fit
// puts one there.
bool OnDomainBound(const UAnalysis::TResults& results);

// The intervals with k1 and Beta1 free of their lower bounds and theta1 free up to the smallest
// stimulus, which ProfileIntervals gives where they lie inside the fit's domain.
TProfileIntervals FreeProfileIntervals(const UAnalysis::TDataSet& data, const UAnalysis::TResults& results,
                                       const UAnalysis::TOptions& options);
// The SSE of the fit at theta1 = minStimulus − e^u (ln k1 and Beta1 refitted) from the extended
// sums, and the value from double-precision logarithms with the bound on its distance from that
// which the coarse grid of the search over theta1 relies on. For tests of the bound.
struct TThetaSSEAt {
    long double extended = 0, quick = 0, error = 0;
};
TThetaSSEAt ThetaSSEAt(const UAnalysis::TDataSet& data, long double minStimulus, long double u);
// The same for the ends of Beta1's interval (lower end negated, upper end) and of ln k1's at
// that theta1, given T, the SSE at the quantile: −∞ where the SSE there exceeds T.
std::array<TThetaSSEAt, 4> EnvelopesAt(const UAnalysis::TDataSet& data, long double minStimulus, long double T,
                                       long double u);
}  // namespace Detail

}  // namespace Profile
