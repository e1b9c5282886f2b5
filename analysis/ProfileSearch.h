// The one-dimensional searches of the profiles: the minimum of a function on an interval by
// Brent's method, or by secant steps on its derivative where that is known, and the point beyond
// a start where a function rises through 0 (a bracket found by doubling steps, then the Illinois
// variant of false position).
#pragma once

#include <cmath>
#include <functional>
#include <limits>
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

// A point of a descent: u, the function's value there (+∞ where it is not defined) and its
// derivative.
struct TSlopePoint {
    long double U = 0, Value = std::numeric_limits<long double>::infinity(), Slope = 0;
};

// Safeguarded secant steps on a function's derivative within [lo, hi] from x, each point a Step
// (a TSlopePoint, perhaps with more) that evaluate(u) gives: each point's derivative narrows the
// bracket to the side where the function falls; a step goes to where the line through the last
// two derivatives crosses zero (from `curvature` at first), halfway to the bracket's end where
// that lies outside, where the derivative did not rise, or where the bracket did not halve over
// the last two steps (a kink, where the function's formula changes, would hold the secant steps to
// one side), and at least `relative` · (|u| + 1), so that the bracket closes. Returns the lowest
// point evaluated; lo and hi become the last bracket, curvature the last slope of the derivative.
template <class Step, class Evaluate>
Step SecantDescent(Evaluate&& evaluate, long double& lo, long double& hi, Step x, long double& curvature,
                   long double relative, int maxSteps) {
    constexpr long double kInfinity = std::numeric_limits<long double>::infinity();
    Step best = x;
    long double width[2] = {kInfinity, kInfinity};  // the bracket's width one and two steps before
    for (int k = 0; k < maxSteps && std::isfinite(x.Value) && x.Slope != 0.0L; ++k) {
        (x.Slope > 0.0L ? hi : lo) = x.U;
        const long double tol = relative * (std::fabs(x.U) + 1.0L), side = x.Slope > 0.0L ? lo : hi;
        if (hi - lo <= 2.0L * tol) break;
        const bool stalled = hi - lo > width[1] / 2.0L;
        width[1] = width[0];
        width[0] = hi - lo;
        long double next = curvature > 0.0L && !stalled ? x.U - x.Slope / curvature : kInfinity;
        if (!(next > lo && next < hi)) next = (x.U + side) / 2.0L;
        if (std::fabs(next - x.U) < tol) next = x.U + (side > x.U ? tol : -tol);
        const Step y = evaluate(next);
        if (!std::isfinite(y.Value)) {
            (next < x.U ? lo : hi) = next;
            curvature = 0.0L;
            continue;
        }
        curvature = (y.Slope - x.Slope) / (y.U - x.U);
        if (y.Value < best.Value) best = y;
        x = y;
    }
    return best;
}

}  // namespace Profile
