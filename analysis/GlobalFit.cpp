#include "analysis/GlobalFit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/Model2Domain.h"
#include "analysis/ProfileSearch.h"
#include "analysis/ProfileSums.h"
#include "platform/CheckedMath.h"
#include "platform/Errors.h"
#include "platform/ExtExp.h"
#include "platform/ExtLog.h"

namespace UAnalysis {

namespace {

constexpr long double kInfinity = std::numeric_limits<long double>::infinity();
// The grid over u = ln(MinStimulus − theta1). The profile bends where e^u passes the offsets
// S − MinStimulus (x = ln(S − theta1) turns from ln(S − MinStimulus) to u there), so the grid
// takes steps of kGridStep from kBendMargin below the logarithm of the smallest positive offset to
// kBendMargin above that of the largest; beyond, where every x is either nearly u or nearly
// constant, the steps double up to kLargestStep. The far end lies kFarBeyond above ln(largest
// offset): from there on every offset / e^u < e^-50 ≈ 2e-22, below the extended precision of the
// x's spread, and the profile no longer changes.
constexpr long double kGridStep = 0.5L;
constexpr long double kBendMargin = 2.0L;
constexpr long double kLargestStep = 4.0L;
constexpr long double kFarBeyond = 50.0L;
// The secant steps stop when the next step would move u by less than this part of |u| + 1: in
// double precision where the derivative's rounding begins to steer them, in extended precision
// where the profile's change, of the order of the step squared, is far below its rounding.
constexpr long double kQuickTolerance = 1e-9L;
constexpr long double kExactTolerance = 1e-12L;
constexpr int kMaxQuickSteps = 100;
constexpr int kMaxExactSteps = 40;
constexpr long double kBracketMargin = 1e-6L;
// The error bound of a double-precision profile value is widened by this factor, for the
// roundings of the sums and of the line's parameters that the bound leaves out.
constexpr long double kBoundSafety = 4.0L;

using Profile::SeriesServes;
using Profile::TProfileSums;
using Profile::TSumsOf;
using UAnalysis::kModel2Bound;

// A line ln R = LnK + Beta·x, whether each parameter lies on its bound, its residuals' shift
// (ȳ − LnK − Beta·x̄) and its SSE.
template <class Real>
struct TLine {
    Real LnK = 0, Beta = 0, Shift = 0, SSE = std::numeric_limits<Real>::infinity();
    bool KAtBound = false, BetaAtBound = false;
};

// Σ (y_i − ȳ − Beta·(x_i − x̄) + shift)²: the SSE of a line, summed from its residuals (no
// cancellation where the fit is close).
template <class Real>
Real Squares(const Real* yc, const Real* xc, int n, Real Beta, Real shift) {
    Real sum = 0;
    for (int i = 0; i < n; ++i) {
        const Real r = yc[i] - Beta * xc[i] + shift;
        sum += r * r;
    }
    return std::isfinite(sum) ? sum : std::numeric_limits<Real>::infinity();
}

// The least-squares line of y on x with ln k1 ≥ lnKMin and Beta1 ≥ 1e-5. The SSE is a convex
// quadratic in (ln k1, Beta1): where the free line, Beta = Σ(x − x̄)(y − ȳ) / Σ(x − x̄)² and
// ln k = ȳ − Beta·x̄, breaks a bound, the minimum lies on the edge of the quadrant, and on each
// edge it is the edge's own one-variable minimum moved onto the bound of the other parameter.
template <class Real>
TLine<Real> BestLine(const TSumsOf<Real>& s, const Real* yc, const Real* xc, int n, Real ybar, Real lnKMin) {
    const Real N = static_cast<Real>(n), least = static_cast<Real>(kModel2Bound), xbar = s.xbar;
    if (s.cxx > 0) {
        const Real Beta = s.cxy / s.cxx, lnK = ybar - Beta * xbar;
        if (Beta >= least && lnK >= lnKMin) return {lnK, Beta, 0, Squares<Real>(yc, xc, n, Beta, 0), false, false};
    }
    // ln k1 = ln 1e-5: y − ln 1e-5 = Beta·x through the origin, Beta = Σ x (y − ln 1e-5) / Σ x²,
    // with Σ x (y − ln 1e-5) = Σ(x − x̄)(y − ȳ) + N·x̄·(ȳ − ln 1e-5) and Σ x² = Σ(x − x̄)² + N·x̄².
    const Real rise = ybar - lnKMin, squares = s.cxx + N * xbar * xbar;
    TLine<Real> onK{lnKMin, squares > 0 ? (s.cxy + N * xbar * rise) / squares : least, 0, 0, true, false};
    if (!(onK.Beta > least)) {
        onK.Beta = least;
        onK.BetaAtBound = true;
    }
    onK.Shift = rise - onK.Beta * xbar;
    onK.SSE = Squares<Real>(yc, xc, n, onK.Beta, onK.Shift);
    // Beta1 = 1e-5: ln k = ȳ − 1e-5·x̄, at least ln 1e-5.
    TLine<Real> onBeta{ybar - least * xbar, least, 0, 0, false, true};
    if (!(onBeta.LnK > lnKMin)) {
        onBeta.LnK = lnKMin;
        onBeta.KAtBound = true;
    }
    onBeta.Shift = (ybar - onBeta.LnK) - least * xbar;
    onBeta.SSE = Squares<Real>(yc, xc, n, least, onBeta.Shift);
    return onK.SSE <= onBeta.SSE ? onK : onBeta;
}

// dSSE/du of the profile at the line (the bounds of ln k1 and Beta1 do not move with u, so only
// x moves): dx_i/du = gap / (offset_i + gap), and dSSE/du = −2·Beta·Σ r_i·dx_i/du.
template <class Real>
Real Slope(const TLine<Real>& line, const TProfileSums<Real>& sums, Real gap) {
    const Real *yc = sums.Yc(), *xc = sums.Xc(), *offset = sums.Offset();
    Real sum = 0;
    for (std::size_t i = 0; i < sums.Size(); ++i)
        sum += (yc[i] - line.Beta * xc[i] + line.Shift) * (gap / (offset[i] + gap));
    return -2 * line.Beta * sum;
}

// The best line at the sums' last x, centred (TProfileSums::Centred) about base.
template <class Real>
TLine<Real> BestLine(TProfileSums<Real>& sums, Real base, Real ybar, Real lnKMin) {
    const TSumsOf<Real> s = sums.Centred(base);
    return BestLine(s, sums.Yc(), sums.Xc(), static_cast<int>(sums.Size()), ybar, lnKMin);
}

}  // namespace

// A point of the search: u, the profile there (Value), its derivative, and a bound on the value's
// error (0 in extended precision).
struct TThresholdProfile::TStep : Profile::TSlopePoint {
    long double Error = 0;
};

TThresholdProfile::TThresholdProfile(const long double* stimulus, const long double* logRating, int n,
                                     long double minStimulus)
    : stimulus_(stimulus),
      n_(std::max(n, 0)),
      minS_(minStimulus),
      thetaBound_(Platform::Finite(minStimulus - kModel2Bound)),
      lnKMin_(Platform::Ln(kModel2Bound)) {
    long double sum = 0.0L;
    std::vector<long double> offset, yc;  // S − MinStimulus, ln R − ȳ
    for (int i = 0; i < n_; ++i) {
        offset.push_back(stimulus[i] - minS_);
        largestOffset_ = std::max(largestOffset_, offset.back());
        sum += logRating[i];
    }
    if (!(largestOffset_ > 0.0L) || !std::isfinite(largestOffset_))
        throw Platform::Exception("The threshold model needs two different stimuli");
    ybar_ = sum / static_cast<long double>(n_);
    for (int i = 0; i < n_; ++i) {
        yc.push_back(logRating[i] - ybar_);
        ycLargest_ = std::max(ycLargest_, std::fabs(yc.back()));
    }
    sums_ = TProfileSums<long double>(offset, yc);
    quickSums_ = TProfileSums<double>(offset, yc);
}

// theta1 = MinStimulus − e^u, never beyond the domain's end.
long double TThresholdProfile::ThetaOf(long double u) const {
    return std::min(minS_ - Platform::ExtExp(u), thetaBound_);
}

TProfilePoint TThresholdProfile::At(long double theta1) {
    long double slope = 0.0L;
    return Evaluate(theta1, slope);
}

// The best line at theta1 and the profile's derivative over u there. x_i = ln(S_i − theta1) are
// the model's own logarithms (the same rounding), except where theta1 lies so far below the
// stimuli that they share most of their digits: there x_i − ln(gap) = ln(1 + (S_i − MinStimulus)
// / gap) comes from its series, so that the spread of the x keeps its digits (z by a division,
// as the fit has always rounded it).
TProfilePoint TThresholdProfile::Evaluate(long double theta1, long double& slope) {
    TProfilePoint p;
    p.Theta1 = theta1;
    p.SSE = kInfinity;
    ++evaluations_;
    const long double gap = minS_ - theta1;
    if (!(theta1 <= thetaBound_) || !(gap > 0.0L) || !std::isfinite(largestOffset_ + gap)) return p;
    long double base = 0.0L;
    if (SeriesServes(sums_.LargestOffset(), gap)) {
        base = Platform::ExtLog(gap);
        sums_.SeriesQuotients(gap);
    } else {
        Platform::ExtLogOfDifferences(stimulus_, theta1, sums_.X(), static_cast<std::size_t>(n_));
    }
    const TLine<long double> line = BestLine(sums_, base, ybar_, lnKMin_);
    p.LnK1 = line.LnK;
    p.Beta1 = line.Beta;
    p.SSE = line.SSE;
    p.KAtBound = line.KAtBound;
    p.BetaAtBound = line.BetaAtBound;
    p.Defined = std::isfinite(line.SSE) && std::isfinite(line.LnK) && std::isfinite(line.Beta);
    if (!p.Defined) p.SSE = kInfinity;
    slope = p.Defined ? Slope(line, sums_, gap) : 0.0L;
    return p;
}

// The profile at u in extended precision; the lowest such point is kept.
TThresholdProfile::TStep TThresholdProfile::Exact(long double u) {
    TStep step;
    step.U = u;
    const TProfilePoint p = Evaluate(ThetaOf(u), step.Slope);
    step.Value = p.SSE;
    if (p.Defined && (!best_.Defined || p.SSE < best_.SSE)) best_ = p;
    return step;
}

// The profile at u in double precision, with a bound on its error: each x_i (QuickLogArray, or
// the series) is within kQuickLogError·(|x_i| + 1) of ln(S_i − theta1), so each residual within
// e = 2·Beta·that (x − x̄ moves by twice as much) plus the rounding of y − ȳ, and the SSE within
// 2·√(N·SSE)·e + N·e². Where double precision cannot hold the values, the extended profile.
TThresholdProfile::TStep TThresholdProfile::Quick(long double u) {
    const double gap = std::max(std::exp(static_cast<double>(u)), static_cast<double>(minS_ - thetaBound_));
    const double largest = static_cast<double>(largestOffset_);
    if (!(gap >= Platform::kQuickLow && largest + gap <= Platform::kQuickHigh)) return Exact(u);
    ++quickEvaluations_;
    double base = 0.0;
    if (SeriesServes(largest, gap)) {
        base = std::log(gap);
        quickSums_.SeriesQuotients(gap);
    } else {
        quickSums_.Logarithms(gap, 0, n_);
    }
    const double* x = quickSums_.X();
    double xLargest = 0.0;
    for (int i = 0; i < n_; ++i) xLargest = std::max(xLargest, std::fabs(x[i]));
    const TLine<double> line = BestLine(quickSums_, base, static_cast<double>(ybar_), static_cast<double>(lnKMin_));
    TStep step;
    step.U = u;
    if (!std::isfinite(line.SSE) || !std::isfinite(line.LnK) || !std::isfinite(line.Beta)) return Exact(u);
    step.Value = line.SSE;
    step.Slope = Slope(line, quickSums_, gap);
    const long double N = static_cast<long double>(n_);
    const long double e = 2.0L * line.Beta * Platform::kQuickLogError * (xLargest + std::fabs(base) + 1.0L) +
                          Platform::kDoubleEpsilon * ycLargest_;
    step.Error =
        kBoundSafety * (2.0L * std::sqrt(N * step.Value) * e + N * e * e + N * Platform::kDoubleEpsilon * step.Value);
    return step;
}

// The grid's points over [uLow, uHigh]: steps of kGridStep over [bendLow, bendHigh] (clipped to
// the range), doubling away from it up to kLargestStep, both ends included, in ascending order.
std::vector<long double> TThresholdProfile::Grid(long double uLow, long double uHigh, long double bendLow,
                                                 long double bendHigh) {
    bendLow = std::clamp(bendLow, uLow, uHigh);
    bendHigh = std::clamp(bendHigh, bendLow, uHigh);
    std::vector<long double> grid;
    for (long double u = bendLow, step = kGridStep; (u -= step) > uLow; step = std::min(2.0L * step, kLargestStep))
        grid.push_back(u);
    grid.push_back(uLow);
    std::reverse(grid.begin(), grid.end());
    const int inside = static_cast<int>(std::ceil((bendHigh - bendLow) / kGridStep));
    for (int k = 0; k <= inside; ++k)
        grid.push_back(k == inside ? bendHigh : bendLow + (bendHigh - bendLow) * static_cast<long double>(k) / inside);
    for (long double u = bendHigh, step = kGridStep; (u += step) < uHigh; step = std::min(2.0L * step, kLargestStep))
        grid.push_back(u);
    grid.push_back(uHigh);
    grid.erase(std::unique(grid.begin(), grid.end()), grid.end());
    return grid;
}

// The grid in double precision; every run of grid points that are local minima within their
// error bounds is refined in double precision between its neighbours, and each whose value lies
// within the error bounds of the lowest is refined again in extended precision. The lowest
// extended point is the fit.
TGlobalFit TThresholdProfile::Fit() {
    evaluations_ = 0;
    quickEvaluations_ = 0;
    best_ = TProfilePoint{};
    long double smallestOffset = largestOffset_;
    for (int i = 0; i < n_; ++i)
        if (const long double o = sums_.Offset()[i]; o > 0.0L) smallestOffset = std::min(smallestOffset, o);
    const long double uLow = Platform::ExtLog(minS_ - thetaBound_);
    const long double uHigh = std::max(uLow, Platform::ExtLog(largestOffset_)) + kFarBeyond;
    const std::vector<long double> u = Grid(uLow, uHigh, Platform::ExtLog(smallestOffset) - kBendMargin,
                                            Platform::ExtLog(largestOffset_) + kBendMargin);
    const int last = static_cast<int>(u.size()) - 1;
    std::vector<TStep> g;
    for (const long double v : u) g.push_back(Quick(v));
    const auto quick = [this](long double v) { return Quick(v); };
    const auto exact = [this](long double v) { return Exact(v); };
    const auto notAbove = [&](int k, int j) {
        return j < 0 || j > last || g[k].Value <= g[j].Value + g[k].Error + g[j].Error;
    };
    struct TBracket {
        long double lo, hi, quickLo, quickHi, curvature;
        TStep lowest;
    };
    std::vector<TBracket> brackets;
    for (int k = 0; k <= last; ++k) {
        if (!std::isfinite(g[k].Value) || !notAbove(k, k - 1) || !notAbove(k, k + 1)) continue;
        int end = k, lowest = k;
        while (end < last && std::isfinite(g[end + 1].Value) && notAbove(end + 1, end + 2)) {
            ++end;
            if (g[end].Value < g[lowest].Value) lowest = end;
        }
        // The first slope of the derivative: towards the neighbour on the side where the profile falls.
        const int side = g[lowest].Slope > 0.0L ? lowest - 1 : lowest + 1;
        long double curvature = 0.0L;
        if (side >= 0 && side <= last && std::isfinite(g[side].Value))
            curvature = (g[side].Slope - g[lowest].Slope) / (u[side] - u[lowest]);
        const long double lo = u[std::max(k - 1, 0)], hi = u[std::min(end + 1, last)];
        TBracket b{lo, hi, lo, hi, curvature, g[lowest]};
        b.lowest =
            Profile::SecantDescent(quick, b.quickLo, b.quickHi, b.lowest, b.curvature, kQuickTolerance, kMaxQuickSteps)
                .value;
        brackets.push_back(b);
        k = end;
    }
    const TStep* lowest = nullptr;
    for (const TBracket& b : brackets)
        if (!lowest || b.lowest.Value < lowest->Value) lowest = &b.lowest;
    // In extended precision within the double-precision search's last bracket, widened by
    // kBracketMargin for the rounding of the derivatives that drew it.
    for (TBracket& b : brackets) {
        if (!(b.lowest.Value <= lowest->Value + lowest->Error + b.lowest.Error)) continue;
        const long double margin = kBracketMargin * (std::fabs(b.lowest.U) + 1.0L);
        long double lo = std::max(b.quickLo - margin, b.lo), hi = std::min(b.quickHi + margin, b.hi);
        Profile::SecantDescent(exact, lo, hi, Exact(b.lowest.U), b.curvature, kExactTolerance, kMaxExactSteps);
    }
    if (!best_.Defined) throw Platform::Exception("The threshold model cannot be fitted to these points");
    TGlobalFit fit;
    fit.Theta1 = best_.Theta1;
    fit.K1 = best_.KAtBound ? kModel2Bound : std::max(Platform::Finite(Platform::ExtExp(best_.LnK1)), kModel2Bound);
    fit.Beta1 = best_.BetaAtBound ? kModel2Bound : std::max(best_.Beta1, kModel2Bound);
    fit.ProfileEvaluations = evaluations_;
    fit.QuickEvaluations = quickEvaluations_;
    return fit;
}

}  // namespace UAnalysis
