#include "analysis/StudentT.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

namespace StudentT {

namespace {

constexpr long double kEpsilon = std::numeric_limits<long double>::epsilon();
// The continued fraction stops when a step changes it by less than this (relative).
constexpr long double kFractionTolerance = 2.0L * kEpsilon;
// Lentz's guard against a zero denominator.
constexpr long double kTiny = 1e-4000L;
// More terms than the fraction needs for any a, b below 1e8 (it needs about sqrt(max(a, b))).
constexpr int kMaxTerms = 200000;
// The quantile's iteration stops when a step moves t by less than this (relative).
constexpr long double kQuantileTolerance = 4.0L * kEpsilon;
constexpr int kMaxQuantileSteps = 2000;

// ln Γ(x), without touching the shared sign variable of lgammal.
long double LnGamma(long double x) {
    int sign = 0;
    return ::lgammal_r(x, &sign);
}

// The continued fraction of I_x(a, b) (Numerical Recipes' betacf), with y = 1 − x given
// separately so that it keeps its digits when x is near 1.
long double BetaFraction(long double a, long double b, long double x) {
    const long double qab = a + b, qap = a + 1.0L, qam = a - 1.0L;
    long double c = 1.0L;                  // Lentz: ratio of numerators
    long double d = 1.0L - qab * x / qap;  // Lentz: inverse ratio of denominators
    if (std::fabs(d) < kTiny) d = kTiny;
    d = 1.0L / d;
    long double h = d;  // the fraction so far
    for (int m = 1; m <= kMaxTerms; ++m) {
        const long double mm = m, m2 = 2.0L * mm;
        // Even step: d_{2m} = m (b − m) x / ((a + 2m − 1)(a + 2m)).
        long double aa = mm * (b - mm) * x / ((qam + m2) * (a + m2));
        d = 1.0L + aa * d;
        if (std::fabs(d) < kTiny) d = kTiny;
        c = 1.0L + aa / c;
        if (std::fabs(c) < kTiny) c = kTiny;
        d = 1.0L / d;
        h *= d * c;
        // Odd step: d_{2m+1} = −(a + m)(a + b + m) x / ((a + 2m)(a + 2m + 1)).
        aa = -(a + mm) * (qab + mm) * x / ((a + m2) * (qap + m2));
        d = 1.0L + aa * d;
        if (std::fabs(d) < kTiny) d = kTiny;
        c = 1.0L + aa / c;
        if (std::fabs(c) < kTiny) c = kTiny;
        d = 1.0L / d;
        const long double step = d * c;
        h *= step;
        if (std::fabs(step - 1.0L) < kFractionTolerance) break;
    }
    return h;
}

// I_x(a, b) with y = 1 − x given apart.
long double IncompleteBeta(long double a, long double b, long double x, long double y) {
    if (x <= 0.0L) return 0.0L;
    if (y <= 0.0L) return 1.0L;
    // x^a y^b / B(a, b).
    const long double front = std::exp(a * std::log(x) + b * std::log(y) + LnGamma(a + b) - LnGamma(a) - LnGamma(b));
    if (x < (a + 1.0L) / (a + b + 2.0L)) return front * BetaFraction(a, b, x) / a;
    return 1.0L - front * BetaFraction(b, a, y) / b;
}

// P(T > t) for t ≥ 0: ½ I_{df/(df+t²)}(df/2, ½).
long double UpperTail(long double df, long double t) {
    const long double t2 = t * t;
    const long double x = df / (df + t2), y = t2 / (df + t2);
    return 0.5L * IncompleteBeta(0.5L * df, 0.5L, x, y);
}

// The density: Γ((df+1)/2) / (Γ(df/2) √(df π)) · (1 + t²/df)^(−(df+1)/2).
long double Density(long double df, long double t) {
    return std::exp(LnGamma(0.5L * (df + 1.0L)) - LnGamma(0.5L * df) -
                    0.5L * std::log(df * std::numbers::pi_v<long double>) -
                    0.5L * (df + 1.0L) * std::log1p(t * t / df));
}

// The t ≥ 0 with P(T > t) = q, 0 < q ≤ ½.
long double UpperQuantile(long double df, long double q) {
    if (q == 0.5L) return 0.0L;
    // Bracket [lo, hi]: the tail is above q at lo and below it at hi.
    long double lo = 0.0L, hi = 1.0L;
    while (UpperTail(df, hi) > q) {
        lo = hi;
        hi *= 2.0L;
        if (!std::isfinite(hi)) throw std::overflow_error("Student t quantile beyond the extended range");
    }
    long double t = 0.5L * (lo + hi);  // the current estimate
    for (int step = 0; step < kMaxQuantileSteps; ++step) {
        const long double f = UpperTail(df, t) - q;
        if (f == 0.0L) return t;
        if (f > 0.0L)
            lo = t;
        else
            hi = t;
        // Newton: the tail falls with slope −density.
        long double next = t + f / Density(df, t);
        if (!(next > lo && next < hi)) next = 0.5L * (lo + hi);
        if (std::fabs(next - t) <= kQuantileTolerance * std::fabs(next) || hi - lo <= kQuantileTolerance * hi)
            return next;
        t = next;
    }
    return t;
}

}  // namespace

long double IncompleteBeta(long double a, long double b, long double x) {
    if (!(a > 0.0L) || !(b > 0.0L) || !(x >= 0.0L && x <= 1.0L))
        throw std::domain_error("incomplete beta function: a, b > 0 and 0 <= x <= 1 needed");
    return IncompleteBeta(a, b, x, 1.0L - x);
}

long double Cdf(long double df, long double t) {
    if (!(df > 0.0L) || std::isnan(t)) throw std::domain_error("Student t distribution: df > 0 needed");
    if (std::isinf(t)) return t > 0.0L ? 1.0L : 0.0L;
    const long double tail = UpperTail(df, std::fabs(t));
    return t >= 0.0L ? 1.0L - tail : tail;
}

long double Quantile(long double df, long double p) {
    if (!(df > 0.0L) || !(p > 0.0L && p < 1.0L))
        throw std::domain_error("Student t quantile: df > 0 and 0 < p < 1 needed");
    // The last quantile asked for on this thread: a folder of files of one size asks for the
    // same one again and again.
    thread_local long double lastDf = 0.0L, lastP = 0.0L, lastQuantile = 0.0L;
    if (df == lastDf && p == lastP) return lastQuantile;
    // 1 − p is exact for p ≥ ½.
    const long double quantile = p >= 0.5L ? UpperQuantile(df, 1.0L - p) : -UpperQuantile(df, p);
    lastDf = df;
    lastP = p;
    lastQuantile = quantile;
    return quantile;
}

}  // namespace StudentT
