// The profile intervals of the threshold power function on the fit's own domain (k1 ≥ 1e-5,
// Beta1 ≥ 1e-5, theta1 ≤ MinStimulus − 1e-5), for the data sets whose 95 % region reaches
// beyond it (an exponential-like observer: k1 towards 0, theta1 towards −∞; a threshold at the
// smallest stimulus: Beta1 towards 0). The intervals refer to the least-squares minimum over the
// domain (TThresholdProfile), so that the global fit's estimates always lie inside their own
// intervals. For a fixed theta1 the region of (ln k1, Beta1) within the quantile is an ellipse
// cut by the two lower bounds; its extremes in ln k1 and Beta1 follow in closed form, and each
// interval is the union of them over theta1's interval, one search over theta1 each.
#pragma once

#include "analysis/ProfileIntervals.h"

namespace Profile {

// The intervals on the domain of an analysis of `data` that ended with `results`; an end on a
// bound of the domain is that bound and is named in IntervalEndsAtBound. None is left empty for
// an end the profile reaches; an end is empty where the profile never rises to the quantile
// (theta1 towards −∞, and with it Beta1 without an upper end).
TProfileIntervals BoundedProfileIntervals(const UAnalysis::TDataSet& data, const UAnalysis::TResults& results);

// Whether intervals computed with k1 and Beta1 free of their bounds and theta1 free up to the
// smallest stimulus stay inside the domain: each lower end of k1 and Beta1 and theta1's upper
// end present and within its bound. Then the whole region lies inside and the intervals on the
// domain are the same.
bool InsideDomain(const TProfileIntervals& intervals, long double minStimulus);

}  // namespace Profile
