// The inner fit of the threshold power function's profile: for a fixed theta1 the model is
// linear in ln k1 and Beta1, ln R = ln k1 + Beta1 · x with x = ln(S − theta1), so its least
// squares fit is the regression of y = ln R on x, in closed form from a few sums over the points.
// Free functions of those sums, for the profile intervals and any other fit along theta1.
#pragma once

#include <algorithm>
#include <cmath>

namespace Profile {

// The sums of the fit at one theta1: the mean of x, and the centred Σ(x − x̄)² and
// Σ(x − x̄)(y − ȳ).
struct TSums {
    long double xbar = 0, cxx = 0, cxy = 0;
};

// The SSE of the fit (ln k1 and Beta1 fitted), from cyy = Σ(y − ȳ)²:
// Σ(y − ȳ)² − Σ(x − x̄)(y − ȳ)² / Σ(x − x̄)², never below 0.
inline long double FittedSSE(long double cyy, const TSums& t) { return std::max(cyy - t.cxy * t.cxy / t.cxx, 0.0L); }

// The ends of Beta1's and ln k1's intervals at this theta1 where the SSE may rise by `room` above
// the fit's: the SSE is a quadratic form in (ln k1, Beta1) around the fit (â, b̂), so they are
// b̂ ± √(room / Σ(x − x̄)²) and â ± √(room · (1/N + x̄² / Σ(x − x̄)²)), â = ȳ − b̂·x̄. `sign` +1
// gives the upper end, −1 the lower one negated.
inline long double BetaEnd(int sign, const TSums& t, long double room) {
    const long double b = t.cxy / t.cxx;
    return sign * b + std::sqrt(room / t.cxx);
}
inline long double LogKEnd(int sign, const TSums& t, long double ybar, long double N, long double room) {
    const long double b = t.cxy / t.cxx;
    const long double xbar = t.xbar;
    return sign * (ybar - b * xbar) + std::sqrt(room * (1.0L / N + xbar * xbar / t.cxx));
}

}  // namespace Profile
