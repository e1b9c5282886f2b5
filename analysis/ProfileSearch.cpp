/*
 * Narrows a bracket around a minimum or a zero using nothing but values of the caller's function,
 * with no state kept between calls. The minimiser starts from a point whose value the caller
 * already has and carries its three best points from step to step. The zero search runs in two
 * phases: doubling steps settle the ends a and b, then narrowing replaces b where the value is at
 * or above 0 and a otherwise. Both report how they ended beside the value.
 */
#include "analysis/ProfileSearch.h"

#include <algorithm>
#include <cmath>

namespace Profile {

namespace {
// The golden-section fraction, (3 − √5) / 2.
constexpr long double kGolden = 0.381966011250105151795413165634361882L;
}  // namespace

TSearched<long double> BrentMinimum(const std::function<long double(long double)>& g, long double lo, long double hi,
                                    long double& best, long double fBest, long double tolerance, int maxSteps) {
    long double x = best, w = x, v = x;  // best, second best, previous w
    long double fx = fBest, fw = fx, fv = fx;
    long double d = 0.0L, e = 0.0L;  // this step and the one before the last
    TSearchEnd end = TSearchEnd::StepLimit;
    for (int k = 0; k < maxSteps; ++k) {
        const long double m = (lo + hi) / 2.0L;
        const long double tol = tolerance * (std::fabs(x) + 1.0L), tol2 = 2.0L * tol;
        // Equivalent to the farther end of the bracket lying within tol2 of x, so a short bracket
        // with x off centre does not stop too early.
        if (std::fabs(x - m) <= tol2 - (hi - lo) / 2.0L) {
            end = TSearchEnd::Converged;
            break;
        }
        bool golden = true;
        // e starts at 0, so the first step is golden; a parabola needs an earlier step longer than
        // tol.
        if (std::fabs(e) > tol) {
            // The vertex of the parabola through (x, fx), (w, fw), (v, fv): x + p / q.
            long double r = (x - w) * (fx - fv), q = (x - v) * (fx - fw);
            long double p = (x - v) * q - (x - w) * r;
            q = 2.0L * (q - r);
            if (q > 0.0L) p = -p;
            q = std::fabs(q);
            const long double last = e;
            e = d;
            // Strict comparisons also reject coinciding points (p = q = 0) and the NaN or infinite
            // terms of infinite values, leaving the golden step.
            if (std::fabs(p) < std::fabs(0.5L * q * last) && p > q * (lo - x) && p < q * (hi - x)) {
                d = p / q;
                const long double u = x + d;
                if (u - lo < tol2 || hi - u < tol2) d = x < m ? tol : -tol;
                golden = false;
            }
        }
        if (golden) {
            e = (x < m ? hi : lo) - x;
            d = kGolden * e;
        }
        // Moving at least tol keeps g from being compared at points whose values differ only by
        // rounding.
        const long double u = x + (std::fabs(d) >= tol ? d : (d > 0.0L ? tol : -tol));
        const long double fu = g(u);
        if (fu <= fx) {
            (u < x ? hi : lo) = x;
            v = w;
            fv = fw;
            w = x;
            fw = fx;
            x = u;
            fx = fu;
        } else {
            (u < x ? lo : hi) = u;
            if (fu <= fw || w == x) {
                v = w;
                fv = fw;
                w = u;
                fw = fu;
            } else if (fu <= fv || v == x || v == w) {
                v = u;
                fv = fu;
            }
        }
    }
    best = x;
    return {fx, end};
}

TSearched<std::optional<long double>> RisingZero(const std::function<long double(long double)>& f,
                                                 const std::function<int(long double)>& sign, long double start,
                                                 long double first, const std::function<bool(long double)>& beyond,
                                                 const TRootSearch& limits) {
    // `first` may be negative, which puts b below a; hence the fabs, min and max further down.
    long double a = start, fa = f(start), step = first;
    long double b = start + step, fb = 0.0L;
    bool faComputed = true;
    for (int k = 0;; ++k) {
        // Tested before sign and f, so neither is called at a point out of range.
        if (beyond(b) || k >= limits.maxDoublings) return {std::nullopt, TSearchEnd::BracketLost};
        if (sign(b) < 0) {
            a = b;
            faComputed = false;
        } else {
            fb = f(b);
            if (fb >= 0.0L) break;
            a = b;
            fa = fb;
            faComputed = true;
        }
        step *= 2.0L;
        // Measured from start, not from a: with first = 1 the points are start + 1, + 2, + 4.
        b = start + step;
    }
    if (!faComputed) fa = f(a);
    int side = 0;  // which end moved last: +1 b, −1 a
    TSearchEnd end = TSearchEnd::StepLimit;
    for (int k = 0; k < limits.maxNarrowings; ++k) {
        if (std::fabs(b - a) <= limits.tolerance * std::max(std::fabs(a), std::fabs(b))) {
            end = TSearchEnd::Converged;
            break;
        }
        // With a = 0, fa = −1, b = 1, fb = 3 the line crosses zero at 1 − 3 · 1 / 4 = 0.25.
        long double c =
            std::isfinite(fa) && std::isfinite(fb) && fb != fa ? b - fb * (b - a) / (fb - fa) : a + (b - a) / 2.0L;
        // Rounding can put c on an end, which would not shrink the bracket.
        if (!(c > std::min(a, b) && c < std::max(a, b))) c = a + (b - a) / 2.0L;
        const long double fc = f(c);
        if (fc >= 0.0L) {
            b = c;
            fb = fc;
            // b moved twice running: halving the stored fa draws the next crossing towards a, so
            // that end moves too.
            if (side == 1) fa /= 2.0L;
            side = 1;
        } else {
            a = c;
            fa = fc;
            if (side == -1) fb /= 2.0L;
            side = -1;
        }
        if (fc == 0.0L) return {c, TSearchEnd::Converged};
    }
    return {a + (b - a) / 2.0L, end};
}

}  // namespace Profile
