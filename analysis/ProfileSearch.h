// The one-dimensional searches of the profiles: the minimum of a function on an interval by
// Brent's method, or by secant steps on its derivative where that is known, and the point beyond
// a start where a function rises through 0 (a bracket found by doubling steps, then the Illinois
// variant of false position). Each search says how it ended, as a status code does.
#pragma once

#include <cmath>
#include <functional>
#include <limits>
#include <optional>

namespace Profile {

// How a search ended: Converged, its bracket (or step) within the tolerance, or an exact zero or
// stationary point met; BracketLost, no bracket of a zero found before the range (or the
// doubling steps) ended; StepLimit, the steps ran out before the tolerance was met (the result
// is the best so far); Undefined, the descent's start has no value, so there is nothing to
// descend from.
enum class TSearchEnd { Converged, BracketLost, StepLimit, Undefined };

// A search's result and how the search ended.
template <class T>
struct TSearched {
    T value;
    TSearchEnd end = TSearchEnd::Converged;
};

// The tolerances and step limits of the profile intervals' searches over u, free and on the
// domain (ProfileIntervals.cpp, ProfileIntervalsOnDomain.cpp).
struct TRootSearch {
    long double tolerance;
    int maxDoublings, maxNarrowings;
};
struct TIntervalSearch {
    // The ends of theta1's interval: a relative width of 1e-14 (near the extended precision's
    // 5e-20 without asking for its last bits), a bracket within 90 doublings of the first step
    // (far beyond any range of u), at most 200 narrowing or bisection steps.
    TRootSearch root{1e-14L, 90, 200};
    // Secant steps on a derivative stop where the bracket is narrower than 1e-12 · (|u| + 1):
    // there the function's change, of the order of the step squared, lies far below its
    // rounding.
    long double slopeTolerance = 1e-12L;
    int maxSlopeSteps = 100;
    // Brent's method (where no derivative is formed) to 1e-9 · (|u| + 1), where the values agree
    // to rounding.
    long double brentTolerance = 1e-9L;
    int maxBrentSteps = 200;
    // A profile's minimum counts as smaller than the minimiser's SSE1 only by more than this
    // part of it; below that the two differ by the rounding of their different sums.
    long double improvement = 1e-12L;
};
inline constexpr TIntervalSearch kIntervalSearch{};

// Brent's minimisation of g on [lo, hi] from `best`, where g is `fBest`: parabolas through the
// three best points, golden sections where a parabola would step badly (or meets a value beyond
// the range, infinite), until the bracket is about `tolerance` · (|best| + 1) wide (Converged) or
// `maxSteps` steps (StepLimit). Returns the smallest value found and leaves its point in `best`.
TSearched<long double> BrentMinimum(const std::function<long double(long double)>& g, long double lo, long double hi,
                                    long double& best, long double fBest, long double tolerance, int maxSteps);

// The point on one side of `start` where f rises through 0: steps of `first` doubling outward
// until f is at or above 0 there (at most maxDoublings; none where `beyond` says a step left the
// range), then the Illinois variant of the false-position method (bisection where a value is not
// finite) to a relative width of `tolerance` or maxNarrowings steps. `sign` may tell the sign of
// f at a point without computing it (−1 below 0, +1 at or above, 0 when it cannot): the doubling
// steps where it is surely below 0 only move on, and f is computed at the two points that bracket
// the end, as if every step had computed it. Empty with BracketLost where the range or the
// doubling steps end first; the midpoint of the last bracket with StepLimit where the narrowing
// steps do.
TSearched<std::optional<long double>> RisingZero(const std::function<long double(long double)>& f,
                                                 const std::function<int(long double)>& sign, long double start,
                                                 long double first, const std::function<bool(long double)>& beyond,
                                                 const TRootSearch& limits);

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
// Converged where the bracket closed or a derivative was 0, StepLimit after maxSteps steps,
// Undefined where x has no value.
template <class Step, class Evaluate>
TSearched<Step> SecantDescent(Evaluate&& evaluate, long double& lo, long double& hi, Step x, long double& curvature,
                              long double relative, int maxSteps) {
    constexpr long double kInfinity = std::numeric_limits<long double>::infinity();
    if (!std::isfinite(x.Value)) return {x, TSearchEnd::Undefined};
    Step best = x;
    long double width[2] = {kInfinity, kInfinity};  // the bracket's width one and two steps before
    for (int k = 0; k < maxSteps; ++k) {
        if (x.Slope == 0.0L) return {best, TSearchEnd::Converged};
        (x.Slope > 0.0L ? hi : lo) = x.U;
        const long double tol = relative * (std::fabs(x.U) + 1.0L), side = x.Slope > 0.0L ? lo : hi;
        if (hi - lo <= 2.0L * tol) return {best, TSearchEnd::Converged};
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
    return {best, x.Slope == 0.0L ? TSearchEnd::Converged : TSearchEnd::StepLimit};
}

}  // namespace Profile
