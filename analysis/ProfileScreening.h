// The quick screening of the profile's points: the sums of the inner fit at theta1 from
// logarithms in double precision (Platform::QuickLogArray), with bounds on their distance from
// the profile's extended sums, and from them the profile's SSE and the envelopes of Beta1's and
// ln k1's intervals with bounds on their errors. The grids and the steps of the profile's
// searches (ProfileIntervals.cpp) look at these first and compute the extended sums only at the
// points that the bounds cannot rule out, so that every bit comes out as without the screening.
#pragma once

#include <functional>
#include <vector>

#include "analysis/ProfileFit.h"
#include "analysis/ProfileSums.h"

namespace Profile {

// The sums at one u (theta1 = MinStimulus − e^u) with bounds on their distance from the extended
// ones and the SSE with a bound on its distance from the extended SSE. `told` is false where
// double precision cannot tell (or the screening is off); `exact` true where the sums are the
// extended ones (no logarithms to save: theta1 so far below that the series serves, or the
// differences beyond the range of doubles); `defined` false where the extended sums are not.
struct TQuickSums {
    TSums sums;
    long double sse = 0;
    long double errorXbar = 0, errorCxx = 0, errorCxy = 0, errorSSE = 0;
    bool told = true, defined = true, exact = false;
};

// A value with a bound on its distance from the extended value: an infinite bound where double
// precision cannot tell.
struct TQuickValue {
    long double value = 0, error = 0;
};

// The profile's points as the screening takes them: the offsets S − MinStimulus and the centred
// logarithms of the ratings y − ȳ with ȳ and Σ(y − ȳ)².
struct TScreenedPoints {
    const std::vector<long double>& offset;
    const std::vector<long double>& yc;
    long double ybar, cyy;
};

// The extended sums at u, as the profile forms them.
using TExactSums = std::function<TSumsAt(long double u)>;

// The screening of one data set's profile: the points in double precision and the room for
// their logarithms.
class TQuickProfile {
public:
    TQuickProfile() = default;
    // From the profile's points; with `enabled` false nothing is ever told (every point is left
    // to the extended sums).
    TQuickProfile(const TScreenedPoints& points, bool enabled);

    // The sums at u, where they are exact from `exact`.
    TQuickSums Sums(long double u, const TExactSums& exact);
    // The SSE at u with its bound: +∞ (exactly) where the sums are not defined.
    TQuickValue ThetaSSE(long double u, const TExactSums& exact);
    // The envelope `e` from the sums `q`, T the SSE at the quantile, with a bound on its distance
    // from the extended value: −∞ (exactly) where the SSE surely exceeds T.
    TQuickValue Envelope(const TEnvelope& e, const TQuickSums& q, long double T) const;

private:
    long double N() const { return sums_.N(); }
    // The sums at u from the logarithms in doubles, the gap e^u within the range of doubles.
    TQuickSums InDoubles(long double u, long double gap);

    bool enabled_ = false;
    TProfileSums<double> sums_;  // the points and their logarithms in doubles
    long double ybar_ = 0, cyy_ = 0;
};

}  // namespace Profile
