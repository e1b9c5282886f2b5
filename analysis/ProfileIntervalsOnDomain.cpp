#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "analysis/GlobalFit.h"
#include "analysis/Model2Domain.h"
#include "analysis/ProfileIntervals.h"
#include "analysis/ProfileSearch.h"
#include "analysis/ProfileSums.h"
#include "platform/CheckedMath.h"
#include "platform/ExtExp.h"
#include "platform/ExtLog.h"

namespace Profile {

namespace {

using UAnalysis::kModel2Bound;
constexpr long double kInfinity = std::numeric_limits<long double>::infinity();
// u = ln(MinStimulus − theta1) runs from the domain's bound ln 1e-5 up to where theta1 lies so
// far below the stimuli that the profile no longer changes (as the unbounded intervals see it).
constexpr long double kFarBelow = 30.0L;
// The grid over theta1's interval from which each end of Beta1's and k1's intervals is
// searched; the searches' tolerances and steps are the unbounded intervals' (kIntervalSearch).
constexpr int kGrid = 64;

// The region within the quantile at one theta1: the extremes of ln k1 and of Beta1 over the
// ellipse SSE(a, b) ≤ T cut by a ≥ aMin and b ≥ bMin (−∞ / +∞ where the region is empty).
struct TExtremes {
    long double aLow = kInfinity, aHigh = -kInfinity, bLow = kInfinity, bHigh = -kInfinity;
    bool Empty() const { return aLow > aHigh; }
};

// The two roots of A·z² + 2B·z + C = 0 (A > 0), given its discriminant B² − AC ≥ 0 formed by
// the caller without cancellation: −B ± √(B² − AC) cancels for the root of the smaller size, so
// that one comes from the product of the roots, C / A: with q = −(B + sign(B)·√(B² − AC)) the
// roots are q / A and C / q (both 0 where q is, B and the discriminant then 0, and C with them).
std::array<long double, 2> Roots(long double A, long double B, long double C, long double discriminant) {
    const long double q = -(B + std::copysign(std::sqrt(discriminant), B));
    if (q == 0.0L) return {0.0L, 0.0L};
    return {q / A, C / q};
}

class TBoundedRegion {
public:
    TBoundedRegion(const UAnalysis::TDataSet& data, long double minStimulus)
        : n_(data.Stimulus.size()), minS_(minStimulus) {
        std::vector<long double> y(n_), yc, offset;  // ln R, ln R − ȳ, S − MinStimulus
        Platform::LnArray(data.Rating.data(), y.data(), n_);
        for (const long double v : y) ybar_ += v;
        ybar_ /= N();
        long double largest = 0.0L;
        for (std::size_t i = 0; i < n_; ++i) {
            yc.push_back(y[i] - ybar_);
            cyy_ += yc[i] * yc[i];
            offset.push_back(data.Stimulus[i] - minS_);
            largest = std::max(largest, std::fabs(data.Stimulus[i]));
        }
        uLow_ = Platform::ExtLog(kModel2Bound);
        uHigh_ = std::max(uLow_, Platform::ExtLog(largest) + kFarBelow);
        sums_ = TProfileSums<long double>(offset, yc);
    }

    long double N() const { return static_cast<long double>(n_); }
    long double ULow() const { return uLow_; }
    long double UHigh() const { return uHigh_; }
    long double Theta(long double u) const { return u <= uLow_ ? minS_ - kModel2Bound : minS_ - Platform::ExtExp(u); }
    long double U(long double theta) const {
        return theta >= minS_ - kModel2Bound ? uLow_ : Platform::ExtLog(minS_ - theta);
    }

    // The extremes of the region within SSE ≤ T at theta1 = Theta(u): the candidates are the
    // ellipse's own extremes, its crossings with the two bounds' lines and their corner, each
    // kept where it lies in the domain.
    //
    // Far below the stimuli the x = ln(S − theta1) share most of their digits and Σ(x − x̄)² is
    // tiny: the fitted line's Beta1 = Σ(x − x̄)(y − ȳ) / Σ(x − x̄)² and its ln k1 = ȳ − Beta1·x̄
    // grow huge, and an ellipse written around them loses every digit of the region near the
    // bounds. The SSE is therefore written around x̄ instead, in μ = ln k1 + Beta1·x̄ − ȳ (the
    // line's value at x̄ less ȳ) and Beta1:
    //     SSE − T = N·μ² + cxx·b² − 2·cxy·b + (cyy − T),
    // cxx = Σ(x − x̄)², cxy = Σ(x − x̄)(y − ȳ), cyy = Σ(y − ȳ)², each coefficient of a size the data
    // give it, and each candidate follows from them without forming the fitted line.
    TExtremes At(long double u, long double T) const {
        TExtremes e;
        long double xbar = 0.0L, cxx = 0.0L, cxy = 0.0L;
        if (!Sums(u, xbar, cxx, cxy)) return e;
        // The smallest SSE at this theta1 is cyy − cxy²/cxx (cxy²/cxx of the size of cyy however
        // small cxx is), and room the rise from it up to T; none where the fit there lies beyond.
        const long double explained = cxy * cxy / cxx, room = T - std::max(cyy_ - explained, 0.0L);
        if (!(room >= 0.0L)) return e;
        const long double aMin = Platform::ExtLog(kModel2Bound), bMin = kModel2Bound;
        const auto keep = [&](long double a, long double b) {
            if (!(a >= aMin && b >= bMin)) return;
            e.aLow = std::min(e.aLow, a);
            e.aHigh = std::max(e.aHigh, a);
            e.bLow = std::min(e.bLow, b);
            e.bHigh = std::max(e.bHigh, b);
        };
        // Σx² = N·x̄² + cxx, and cyy − T, the form's constant.
        const long double sxx = N() * xbar * xbar + cxx, over = cyy_ - T;
        // Beta1's extremes lie at μ = 0: cxx·b² − 2·cxy·b + (cyy − T) = 0, whose discriminant
        // cxy² − cxx·(cyy − T) is cxx·room; ln k1 = ȳ − b·x̄ there.
        for (const long double b : Roots(cxx, -cxy, over, cxx * room)) keep(ybar_ - b * xbar, b);
        // ln k1's extremes, a = ȳ − t: where the SSE with Beta1 refitted for that a, Σ(y − a)² −
        // (Σ(y − a)·x)² / Σx² with Σ(y − a)² = cyy + N·t² and Σ(y − a)·x = cxy + N·x̄·t, reaches T:
        // N·cxx·t² − 2·N·x̄·cxy·t + (Σx²·(cyy − T) − cxy²) = 0, discriminant N·Σx²·cxx·room; Beta1
        // is the refitted (cxy + N·x̄·t) / Σx² there.
        for (const long double t : Roots(N() * cxx, -N() * xbar * cxy, sxx * over - cxy * cxy, N() * sxx * cxx * room))
            keep(ybar_ - t, (cxy + N() * xbar * t) / sxx);
        // On a = aMin, μ = d + b·x̄ with d = aMin − ȳ: Σx²·b² + 2·(N·x̄·d − cxy)·b + (N·d² + cyy − T)
        // = 0. Its discriminant (N·x̄·d − cxy)² − Σx²·(N·d² + cyy − T), written without the
        // products of x̄ and d that cancel, is cxx·room − N·(x̄²·(cyy − T) + 2·x̄·d·cxy + cxx·d²).
        const long double d = aMin - ybar_;
        const long double onAMin = cxx * room - N() * (xbar * xbar * over + 2.0L * xbar * d * cxy + cxx * d * d);
        if (onAMin >= 0.0L)
            for (const long double b : Roots(sxx, N() * xbar * d - cxy, N() * d * d + over, onAMin)) keep(aMin, b);
        // On b = bMin: N·μ² = rest with rest = T − cyy + 2·cxy·bMin − cxx·bMin², so ln k1 =
        // ȳ ± √(rest / N) − bMin·x̄.
        const long double rest = -over + 2.0L * cxy * bMin - cxx * bMin * bMin;
        if (rest >= 0.0L)
            for (const int sign : {-1, 1}) keep(ybar_ + sign * std::sqrt(rest / N()) - bMin * xbar, bMin);
        // The corner, where it lies within the ellipse: μ = d + bMin·x̄ there, N·μ² ≤ rest.
        const long double corner = d + bMin * xbar;
        if (N() * corner * corner <= rest) keep(aMin, bMin);
        return e;
    }

private:
    // x̄, cxx = Σ(x − x̄)² and cxy = Σ(x − x̄)(y − ȳ) at theta1 = Theta(u) as the unbounded
    // profile takes them (TProfileSums::At); false where cxx is not a positive number. Here x̄ is
    // (u + c) + Σ(x − u − c) / N where the series serves, rounded in that order as this region's
    // ends have always been.
    bool Sums(long double u, long double& xbar, long double& cxx, long double& cxy) const {
        const TSumsAt at = sums_.At(u, u <= uLow_ ? kModel2Bound : Platform::ExtExp(u), false);
        xbar = (at.base + at.centre) + at.mean;
        cxx = at.sums.cxx;
        cxy = at.sums.cxy;
        return at.defined;
    }

    std::size_t n_;
    long double minS_;
    mutable TProfileSums<long double> sums_;  // the inner fit's sums over theta1
    long double ybar_ = 0.0L, cyy_ = 0.0L, uLow_ = 0.0L, uHigh_ = 0.0L;
};

// The point between `inside` (f below 0) and `outside` (f at or above 0) where f crosses 0, by
// bisection to the relative width of the rising zeros (kIntervalSearch.root).
long double Crossing(const std::function<long double(long double)>& f, long double inside, long double outside) {
    const TRootSearch& limits = kIntervalSearch.root;
    for (int k = 0; k < limits.maxNarrowings; ++k) {
        if (std::fabs(outside - inside) <= limits.tolerance * std::max(std::fabs(inside), std::fabs(outside))) break;
        const long double middle = inside + (outside - inside) / 2.0L;
        (f(middle) < 0.0L ? inside : outside) = middle;
    }
    return inside + (outside - inside) / 2.0L;
}

// The largest value over [lo, hi] of each of `picks` of the region's extremes: the best point of
// one grid shared by them all, then Brent's search between its neighbours for each.
using TPick = long double (*)(const TExtremes&);
template <std::size_t K>
std::array<long double, K> Largest(const TBoundedRegion& region, long double T, const std::array<TPick, K>& picks,
                                   long double lo, long double hi) {
    std::array<long double, K> best, at;
    best.fill(-kInfinity);
    at.fill(lo);
    const long double width = (hi - lo) / kGrid;
    for (int k = 0; k <= kGrid; ++k) {
        const long double u = k == kGrid ? hi : lo + width * k;
        const TExtremes e = region.At(u, T);
        for (std::size_t j = 0; j < K; ++j)
            if (const long double v = picks[j](e); v > best[j]) {
                best[j] = v;
                at[j] = u;
            }
    }
    if (!(width > 0.0L)) return best;
    for (std::size_t j = 0; j < K; ++j) {
        if (!std::isfinite(best[j])) continue;
        const auto minus = [&](long double u) { return u >= lo && u <= hi ? -picks[j](region.At(u, T)) : kInfinity; };
        const long double from = std::max(lo, at[j] - width), to = std::min(hi, at[j] + width);
        const auto minimum = BrentMinimum(minus, from, to, at[j], -best[j], kIntervalSearch.brentTolerance,
                                          kIntervalSearch.maxBrentSteps);
        best[j] = std::max(best[j], -minimum.value);
    }
    return best;
}

void NameEnd(std::string& names, const char* name) { names += (names.empty() ? "" : "+") + std::string(name); }

}  // namespace

bool InsideDomain(const TProfileIntervals& r, long double minStimulus) {
    return r.K1Low95 && *r.K1Low95 >= kModel2Bound && r.Beta1Low95 && *r.Beta1Low95 >= kModel2Bound && r.Theta1High95 &&
           *r.Theta1High95 <= minStimulus - kModel2Bound;
}

TProfileIntervals BoundedProfileIntervals(const UAnalysis::TDataSet& data, const UAnalysis::TResults& results) {
    TProfileIntervals r;
    r.SSE1 = results.SSE1;
    const int n = static_cast<int>(data.Stimulus.size());
    std::vector<long double> logRating(data.Rating.size());
    Platform::LnArray(data.Rating.data(), logRating.data(), logRating.size());
    UAnalysis::TThresholdProfile profile(data.Stimulus.data(), logRating.data(), n, results.MinStimulus);
    // The minimum over the domain: the analysis's own where it fitted globally (the same search
    // on the same logarithms), else the profile's.
    const long double thetaBest =
        results.ThresholdFit == UAnalysis::TThresholdFit::Global ? results.EstTheta1 : profile.Fit().Theta1;
    const long double globalSSE = profile.At(thetaBest).SSE;
    if (globalSSE < r.SSE1 * (1.0L - kIntervalSearch.improvement)) {
        r.SSE1 = globalSSE;
        r.ImprovedSSE1 = true;
    }
    const long double sse1 = std::min(r.SSE1, globalSSE), N = static_cast<long double>(n);
    if (!(sse1 > 0.0L)) return r;

    TBoundedRegion region(data, results.MinStimulus);
    const auto deviance = [&](long double u) {
        const UAnalysis::TProfilePoint p = profile.At(region.Theta(u));
        return p.Defined ? N * Platform::ExtLog(p.SSE / sse1) - kChiSquare1Quantile95 : kInfinity;
    };
    // theta1: towards the smallest stimulus down to the bound, and away from it without end.
    const long double uBest = region.U(thetaBest);
    std::optional<long double> uNear, uFar;
    if (deviance(region.ULow()) < 0.0L) {
        uNear = region.ULow();
        NameEnd(r.IntervalEndsAtBound, "Theta1High95");
    } else {
        uNear = Crossing(deviance, uBest, region.ULow());
    }
    r.Theta1High95 = region.Theta(*uNear);
    // Where the search loses its bracket at UHigh the profile stays within the quantile: theta1
    // has no lower end.
    uFar = RisingZero(
               deviance, [](long double) { return 0; }, uBest, 0.25L, [&](long double v) { return v > region.UHigh(); },
               kIntervalSearch.root)
               .value;
    if (uFar) r.Theta1Low95 = region.Theta(*uFar);

    // Beta1 and ln k1: the extremes of each theta1's region over theta1's interval. Without a
    // lower end of theta1 the search stops at UHigh, and nothing beyond it counts: there the fit
    // is near a constant m = ln k1 + Beta1·x̄ within the quantile (x − x̄ about e^−u), and with
    // x̄ about u the bounds give Beta1 ≤ (m − ln 1e-5) / u and ln k1 ≤ m − 1e-5·u, both falling
    // further out, while the lower ends there lie on the bounds already.
    const long double T = sse1 * Platform::ExtExp(kChiSquare1Quantile95 / N);
    const long double uTo = uFar ? *uFar : region.UHigh();
    const auto [bHigh, minusBLow, aHigh, minusALow] =
        Largest<4>(region, T,
                   {[](const TExtremes& e) { return e.bHigh; }, [](const TExtremes& e) { return -e.bLow; },
                    [](const TExtremes& e) { return e.aHigh; }, [](const TExtremes& e) { return -e.aLow; }},
                   *uNear, uTo);
    const long double bLow = -minusBLow, aLow = -minusALow;
    const long double aMin = Platform::ExtLog(kModel2Bound);
    if (std::isfinite(bLow)) r.Beta1Low95 = bLow;
    if (std::isfinite(bLow) && bLow <= kModel2Bound) NameEnd(r.IntervalEndsAtBound, "Beta1Low95");
    // Beta1 has an upper end on the domain whatever theta1's interval: every theta1's region is
    // bounded, and the valley in which Beta1 grows without end as theta1 → −∞ needs ln k1 → −∞,
    // which k1's bound closes (towards −∞ Beta1 falls to 0, as above).
    if (std::isfinite(bHigh)) r.Beta1High95 = bHigh;
    if (std::isfinite(aLow)) r.K1Low95 = aLow <= aMin ? kModel2Bound : Platform::ExtExp(aLow);
    if (std::isfinite(aLow) && aLow <= aMin) NameEnd(r.IntervalEndsAtBound, "K1Low95");
    if (std::isfinite(aHigh)) r.K1High95 = Platform::ExtExp(aHigh);
    return r;
}

}  // namespace Profile
