// The two one-dimensional searches of the profiles: the minimum of a function on an interval by
// Brent's method, and the point beyond a start where a function rises through 0 (a bracket found
// by doubling steps, then the Illinois variant of false position).
#pragma once

#include <functional>
#include <optional>

namespace Profile {

// Brent's minimisation of g on [lo, hi] from `best`, where g is `fBest`: parabolas through the
// three best points, golden sections where a parabola would step badly (or meets a value beyond
// the range, infinite), until the bracket is about `tolerance` · (|best| + 1) wide or
// `maxSteps` steps. Returns the smallest value found and leaves its point in `best`.
long double BrentMinimum(const std::function<long double(long double)>& g, long double lo, long double hi,
                         long double& best, long double fBest, long double tolerance, int maxSteps);

// The point on one side of `start` where f rises through 0: steps of `first` doubling outward
// until f is at or above 0 there (at most maxDoublings; none where `beyond` says a step left the
// range), then the Illinois variant of the false-position method (bisection where a value is not
// finite) to a relative width of `tolerance` or maxNarrowings steps. `sign` may tell the sign of
// f at a point without computing it (−1 below 0, +1 at or above, 0 when it cannot): the doubling
// steps where it is surely below 0 only move on, and f is computed at the two points that bracket
// the end, as if every step had computed it.
struct TRootSearch {
    long double tolerance;
    int maxDoublings, maxNarrowings;
};
std::optional<long double> RisingZero(const std::function<long double(long double)>& f,
                                      const std::function<int(long double)>& sign, long double start, long double first,
                                      const std::function<bool(long double)>& beyond, const TRootSearch& limits);

}  // namespace Profile
