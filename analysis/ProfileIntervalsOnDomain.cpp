#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "analysis/GlobalFit.h"
#include "analysis/ProfileIntervals.h"
#include "analysis/ProfileSearch.h"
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
// searched, and the searches' tolerances and steps (as the unbounded intervals have them).
constexpr int kGrid = 64;
constexpr long double kUTolerance = 1e-9L;
constexpr long double kRootTolerance = 1e-14L;
constexpr int kMaxDoublings = 90, kMaxSteps = 200;
// A minimum over the domain smaller than the fit's SSE1 by more than this part counts as found.
constexpr long double kImprovement = 1e-12L;

// The region within the quantile at one theta1: the extremes of ln k1 and of Beta1 over the
// ellipse SSE(a, b) ≤ T cut by a ≥ aMin and b ≥ bMin (−∞ / +∞ where the region is empty).
struct TExtremes {
    long double aLow = kInfinity, aHigh = -kInfinity, bLow = kInfinity, bHigh = -kInfinity;
    bool Empty() const { return aLow > aHigh; }
};

class TBoundedRegion {
public:
    TBoundedRegion(const UAnalysis::TDataSet& data, long double minStimulus)
        : s_(data.Stimulus),
          n_(static_cast<long double>(data.Stimulus.size())),
          minS_(minStimulus),
          y_(s_.size()),
          x_(s_.size()) {
        Platform::LnArray(data.Rating.data(), y_.data(), y_.size());
        for (const long double s : s_) offset_.push_back(s - minS_);
        for (const long double y : y_) ybar_ += y;
        ybar_ /= n_;
        long double largest = 0.0L;
        for (const long double s : s_) largest = std::max(largest, std::fabs(s));
        uLow_ = Platform::ExtLog(kModel2Bound);
        uHigh_ = std::max(uLow_, Platform::ExtLog(largest) + kFarBelow);
    }

    long double ULow() const { return uLow_; }
    long double UHigh() const { return uHigh_; }
    long double Theta(long double u) const { return u <= uLow_ ? minS_ - kModel2Bound : minS_ - Platform::ExtExp(u); }
    long double U(long double theta) const {
        return theta >= minS_ - kModel2Bound ? uLow_ : Platform::ExtLog(minS_ - theta);
    }

    // The extremes of the region within SSE ≤ T at theta1 = Theta(u): the candidates are the
    // ellipse's own extremes, its crossings with the two bounds' lines and their corner, each
    // kept where it lies in the domain.
    TExtremes At(long double u, long double T) const {
        long double xbar = 0.0L, cxx = 0.0L, cxy = 0.0L, cyy = 0.0L;
        const long double gap = u <= uLow_ ? kModel2Bound : Platform::ExtExp(u);
        std::vector<long double>& x = x_;
        for (std::size_t i = 0; i < x.size(); ++i) x[i] = offset_[i] + gap;
        Platform::ExtLogArray(x.data(), x.data(), x.size());
        for (const long double xi : x) xbar += xi;
        xbar /= n_;
        for (std::size_t i = 0; i < s_.size(); ++i) {
            cxx += (x[i] - xbar) * (x[i] - xbar);
            cxy += (x[i] - xbar) * (y_[i] - ybar_);
            cyy += (y_[i] - ybar_) * (y_[i] - ybar_);
        }
        TExtremes e;
        if (!(cxx > 0.0L) || !std::isfinite(cxx)) return e;
        const long double b0 = cxy / cxx, a0 = ybar_ - b0 * xbar, room = T - std::max(cyy - cxy * b0, 0.0L);
        if (!(room >= 0.0L)) return e;
        const long double aMin = Platform::ExtLog(kModel2Bound), bMin = kModel2Bound;
        // SSE(a, b) = SSEmin + N·(a − a0 + (b − b0)·x̄)² + cxx·(b − b0)².
        const auto keep = [&](long double a, long double b) {
            if (!(a >= aMin && b >= bMin)) return;
            e.aLow = std::min(e.aLow, a);
            e.aHigh = std::max(e.aHigh, a);
            e.bLow = std::min(e.bLow, b);
            e.bHigh = std::max(e.bHigh, b);
        };
        const long double db = std::sqrt(room / cxx), curvature = n_ * xbar * xbar + cxx;
        for (const int sign : {-1, 1}) {
            keep(a0 - sign * db * xbar, b0 + sign * db);  // Beta1's extremes
            const long double da = sign * std::sqrt(room * curvature / (n_ * cxx));
            keep(a0 + da, b0 - n_ * xbar * da / curvature);  // ln k1's extremes
        }
        // On a = aMin: curvature·e² + 2N·d·x̄·e + N·d² − room = 0 in e = b − b0, d = aMin − a0.
        const long double d = aMin - a0, half = n_ * d * xbar, disc = half * half - curvature * (n_ * d * d - room);
        if (disc >= 0.0L)
            for (const int sign : {-1, 1}) keep(aMin, b0 + (-half + sign * std::sqrt(disc)) / curvature);
        // On b = bMin: a = a0 − (bMin − b0)·x̄ ± √((room − cxx·(bMin − b0)²) / N).
        const long double eb = bMin - b0, rest = room - cxx * eb * eb;
        if (rest >= 0.0L)
            for (const int sign : {-1, 1}) keep(a0 - eb * xbar + sign * std::sqrt(rest / n_), bMin);
        // The corner, where it lies within the ellipse.
        const long double corner = aMin - a0 + eb * xbar;
        if (n_ * corner * corner + cxx * eb * eb <= room) keep(aMin, bMin);
        return e;
    }

private:
    const std::vector<long double>& s_;
    long double n_, minS_;
    std::vector<long double> y_, offset_;  // ln R, S − MinStimulus
    mutable std::vector<long double> x_;   // ln(S − theta1) at the last theta1
    long double ybar_ = 0.0L, uLow_ = 0.0L, uHigh_ = 0.0L;
};

// The point between `inside` (f below 0) and `outside` (f at or above 0) where f crosses 0, by
// bisection to a relative width of kRootTolerance.
long double Crossing(const std::function<long double(long double)>& f, long double inside, long double outside) {
    for (int k = 0; k < kMaxSteps; ++k) {
        if (std::fabs(outside - inside) <= kRootTolerance * std::max(std::fabs(inside), std::fabs(outside))) break;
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
        best[j] = std::max(best[j], -BrentMinimum(minus, from, to, at[j], -best[j], kUTolerance, kMaxSteps));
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
    if (globalSSE < r.SSE1 * (1.0L - kImprovement)) {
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
    const TRootSearch limits{kRootTolerance, kMaxDoublings, kMaxSteps};
    uFar = RisingZero(
        deviance, [](long double) { return 0; }, uBest, 0.25L, [&](long double v) { return v > region.UHigh(); },
        limits);
    if (uFar) r.Theta1Low95 = region.Theta(*uFar);

    // Beta1 and ln k1: the extremes of each theta1's region over theta1's interval.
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
    // Without a lower end of theta1 the valley towards −∞ leaves Beta1 without an upper end.
    if (uFar && std::isfinite(bHigh)) r.Beta1High95 = bHigh;
    if (std::isfinite(aLow)) r.K1Low95 = aLow <= aMin ? kModel2Bound : Platform::ExtExp(aLow);
    if (std::isfinite(aLow) && aLow <= aMin) NameEnd(r.IntervalEndsAtBound, "K1Low95");
    if (std::isfinite(aHigh)) r.K1High95 = Platform::ExtExp(aHigh);
    return r;
}

}  // namespace Profile
