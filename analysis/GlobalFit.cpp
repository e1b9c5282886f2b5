#include "analysis/GlobalFit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/ThresholdModel.h"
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
// Brent's method stops when u is known to this part of |u| + 1: about the square root of the
// extended epsilon, below which the flat profile's change is lost in its rounding.
constexpr long double kUTolerance = 2.5e-10L;
constexpr int kMaxRefinements = 200;
// (3 − √5) / 2, the golden-section fraction.
constexpr long double kGolden = 0.381966011250105151795413165634361882L;
// ln(1 + z) from its series where every z = (S − MinStimulus) / (MinStimulus − theta1) is below
// this: the first omitted term z⁸/8 lies below 2⁻⁷³·z.
constexpr long double kSeriesBelow = 1.0L / 1024.0L;

// ln(1 + z) = z − z²/2 + z³/3 − … − z⁸/8 omitted.
long double LogOnePlusSeries(long double z) {
    return z * (1.0L - z * (1.0L / 2.0L -
                            z * (1.0L / 3.0L - z * (1.0L / 4.0L - z * (1.0L / 5.0L - z * (1.0L / 6.0L - z / 7.0L))))));
}

}  // namespace

// A line ln R = LnK + Beta·x, whether each parameter lies on its bound, and its SSE.
struct TThresholdProfile::TLine {
    long double LnK = 0, Beta = 0, SSE = kInfinity;
    bool KAtBound = false, BetaAtBound = false;
};

TThresholdProfile::TThresholdProfile(const long double* stimulus, const long double* logRating, int n,
                                     long double minStimulus)
    : stimulus_(stimulus),
      logRating_(logRating),
      n_(std::max(n, 0)),
      minS_(minStimulus),
      thetaBound_(Platform::Finite(minStimulus - kOffset)),
      lnKMin_(Platform::Ln(kOffset)),
      x_(static_cast<std::size_t>(n_)),
      xc_(static_cast<std::size_t>(n_)) {
    long double sum = 0.0L;
    for (int i = 0; i < n_; ++i) {
        offset_.push_back(stimulus[i] - minS_);
        largestOffset_ = std::max(largestOffset_, offset_.back());
        sum += logRating[i];
    }
    if (!(largestOffset_ > 0.0L) || !std::isfinite(largestOffset_))
        throw Platform::Exception("The threshold model needs two different stimuli");
    ybar_ = sum / static_cast<long double>(n_);
    for (int i = 0; i < n_; ++i) {
        yc_.push_back(logRating[i] - ybar_);
        cyy_ += yc_.back() * yc_.back();
    }
}

// theta1 = MinStimulus − e^u, never beyond the domain's end.
long double TThresholdProfile::ThetaOf(long double u) const {
    return std::min(minS_ - Platform::ExtExp(u), thetaBound_);
}

// x_i = ln(S_i − theta1), its mean x̄ and the centred sums Σ(x − x̄)² and Σ(x − x̄)(y − ȳ); false
// where a difference is not a positive finite number. The logarithms are the model's own
// (ln(S_i − theta1) with the same rounding), except where theta1 lies so far below the stimuli
// that they share most of their digits: there x_i − ln(gap) = ln(1 + (S_i − MinStimulus) / gap)
// comes from its series, so that the spread of the x keeps its digits.
bool TThresholdProfile::Centre(long double theta1, long double& xbar) {
    const long double gap = minS_ - theta1;
    if (!(gap > 0.0L) || !std::isfinite(largestOffset_ + gap)) return false;
    long double base = 0.0L;
    if (largestOffset_ < kSeriesBelow * gap) {
        base = Platform::ExtLog(gap);
        for (int i = 0; i < n_; ++i) x_[i] = LogOnePlusSeries(offset_[i] / gap);
    } else {
        Platform::ExtLogOfDifferences(stimulus_, theta1, x_.data(), static_cast<std::size_t>(n_));
    }
    long double sum = 0.0L;
    for (int i = 0; i < n_; ++i) sum += x_[i];
    const long double mean = sum / static_cast<long double>(n_);
    cxx_ = 0.0L;
    cxy_ = 0.0L;
    for (int i = 0; i < n_; ++i) {
        xc_[i] = x_[i] - mean;
        cxx_ += xc_[i] * xc_[i];
        cxy_ += xc_[i] * yc_[i];
    }
    xbar = base + mean;
    return true;
}

// Σ (y_i − ȳ − Beta·(x_i − x̄) + shift)², shift = ȳ − ln k1 − Beta·x̄: the SSE of a line, summed
// from its residuals (no cancellation where the fit is close).
long double TThresholdProfile::Squares(long double Beta, long double shift) const {
    long double sum = 0.0L;
    for (int i = 0; i < n_; ++i) {
        const long double r = yc_[i] - Beta * xc_[i] + shift;
        sum += r * r;
    }
    return std::isfinite(sum) ? sum : kInfinity;
}

// The least-squares line of y on x with ln k1 ≥ ln 1e-5 and Beta1 ≥ 1e-5. The SSE is a convex
// quadratic in (ln k1, Beta1): where the free line, Beta = Σ(x − x̄)(y − ȳ) / Σ(x − x̄)² and
// ln k = ȳ − Beta·x̄, breaks a bound, the minimum lies on the edge of the quadrant, and on each
// edge it is the edge's own one-variable minimum moved onto the bound of the other parameter.
TThresholdProfile::TLine TThresholdProfile::BestLine(long double xbar) const {
    const long double N = static_cast<long double>(n_);
    if (cxx_ > 0.0L) {
        const long double Beta = cxy_ / cxx_, lnK = ybar_ - Beta * xbar;
        if (Beta >= kOffset && lnK >= lnKMin_) return {lnK, Beta, Squares(Beta, 0.0L), false, false};
    }
    // ln k1 = ln 1e-5: y − ln 1e-5 = Beta·x through the origin, Beta = Σ x (y − ln 1e-5) / Σ x²,
    // with Σ x (y − ln 1e-5) = Σ(x − x̄)(y − ȳ) + N·x̄·(ȳ − ln 1e-5) and Σ x² = Σ(x − x̄)² + N·x̄².
    const long double rise = ybar_ - lnKMin_, squares = cxx_ + N * xbar * xbar;
    TLine onK{lnKMin_, squares > 0.0L ? (cxy_ + N * xbar * rise) / squares : kOffset, kInfinity, true, false};
    if (!(onK.Beta > kOffset)) {
        onK.Beta = kOffset;
        onK.BetaAtBound = true;
    }
    onK.SSE = Squares(onK.Beta, rise - onK.Beta * xbar);
    // Beta1 = 1e-5: ln k = ȳ − 1e-5·x̄, at least ln 1e-5.
    TLine onBeta{ybar_ - kOffset * xbar, kOffset, kInfinity, false, true};
    if (!(onBeta.LnK > lnKMin_)) {
        onBeta.LnK = lnKMin_;
        onBeta.KAtBound = true;
    }
    onBeta.SSE = Squares(kOffset, (ybar_ - onBeta.LnK) - kOffset * xbar);
    return onK.SSE <= onBeta.SSE ? onK : onBeta;
}

TProfilePoint TThresholdProfile::At(long double theta1) {
    TProfilePoint p;
    p.Theta1 = theta1;
    p.SSE = kInfinity;
    long double xbar = 0.0L;
    ++evaluations_;
    if (!(theta1 <= thetaBound_) || !Centre(theta1, xbar)) return p;
    const TLine line = BestLine(xbar);
    p.LnK1 = line.LnK;
    p.Beta1 = line.Beta;
    p.SSE = line.SSE;
    p.KAtBound = line.KAtBound;
    p.BetaAtBound = line.BetaAtBound;
    p.Defined = std::isfinite(line.SSE) && std::isfinite(line.LnK) && std::isfinite(line.Beta);
    if (!p.Defined) p.SSE = kInfinity;
    return p;
}

TProfilePoint TThresholdProfile::AtU(long double u) { return At(ThetaOf(u)); }

// Brent's minimisation of the profile over u in [lo, hi] from u, where it is fu: parabolas
// through the three best points, golden sections where a parabola would step badly. Returns the
// smallest value found; u becomes its place.
long double TThresholdProfile::Refine(long double lo, long double hi, long double& u, long double fu) {
    const auto f = [&](long double v) { return AtU(v).SSE; };
    long double x = u, w = u, v = u;         // the best point, the second best, the previous w
    long double fx = fu, fw = fu, fv = fu;   // their values
    long double step = 0.0L, before = 0.0L;  // this step and the one before the last
    for (int k = 0; k < kMaxRefinements; ++k) {
        const long double middle = (lo + hi) / 2.0L;
        const long double tol = kUTolerance * (std::fabs(x) + 1.0L);
        if (std::fabs(x - middle) <= 2.0L * tol - (hi - lo) / 2.0L) break;
        bool golden = true;
        if (std::fabs(before) > tol) {
            // The vertex of the parabola through (x, fx), (w, fw), (v, fv) lies at x + p / q.
            const long double r = (x - w) * (fx - fv);
            long double q = (x - v) * (fx - fw);
            long double p = (x - v) * q - (x - w) * r;
            q = 2.0L * (q - r);
            if (q > 0.0L) p = -p;
            q = std::fabs(q);
            const long double last = before;
            before = step;
            if (std::fabs(p) < std::fabs(0.5L * q * last) && p > q * (lo - x) && p < q * (hi - x)) {
                step = p / q;
                if ((x + step) - lo < 2.0L * tol || hi - (x + step) < 2.0L * tol) step = x < middle ? tol : -tol;
                golden = false;
            }
        }
        if (golden) {
            before = (x < middle ? hi : lo) - x;
            step = kGolden * before;
        }
        const long double t = x + (std::fabs(step) >= tol ? step : (step > 0.0L ? tol : -tol));
        const long double ft = f(t);
        if (ft <= fx) {
            (t < x ? hi : lo) = x;
            v = w, fv = fw;
            w = x, fw = fx;
            x = t, fx = ft;
        } else {
            (t < x ? lo : hi) = t;
            if (ft <= fw || w == x) {
                v = w, fv = fw;
                w = t, fw = ft;
            } else if (ft <= fv || v == x || v == w) {
                v = t, fv = ft;
            }
        }
    }
    u = x;
    return fx;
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

// The grid, then Brent's method between the neighbours of every local minimum of the grid (the
// first point of a level stretch), the smallest result kept.
TGlobalFit TThresholdProfile::Fit() {
    evaluations_ = 0;
    long double smallestOffset = largestOffset_;
    for (const long double o : offset_)
        if (o > 0.0L) smallestOffset = std::min(smallestOffset, o);
    const long double uLow = Platform::ExtLog(minS_ - thetaBound_);
    const long double uHigh = std::max(uLow, Platform::ExtLog(largestOffset_)) + kFarBeyond;
    const std::vector<long double> u = Grid(uLow, uHigh, Platform::ExtLog(smallestOffset) - kBendMargin,
                                            Platform::ExtLog(largestOffset_) + kBendMargin);
    const int last = static_cast<int>(u.size()) - 1;
    std::vector<long double> f(u.size());
    for (int k = 0; k <= last; ++k) f[k] = AtU(u[k]).SSE;
    long double bestU = uLow, best = kInfinity;
    for (int k = 0; k <= last; ++k) {
        const bool minimum = (k == 0 || f[k] < f[k - 1]) && (k == last || f[k] <= f[k + 1]);
        if (!minimum || !std::isfinite(f[k])) continue;
        long double at = u[k];
        const long double value = Refine(u[std::max(k - 1, 0)], u[std::min(k + 1, last)], at, f[k]);
        if (value < best) best = value, bestU = at;
    }
    if (!std::isfinite(best)) throw Platform::Exception("The threshold model cannot be fitted to these points");
    const TProfilePoint p = AtU(bestU);
    TGlobalFit fit;
    fit.Theta1 = p.Theta1;
    fit.K1 = p.KAtBound ? kOffset : std::max(Platform::Finite(Platform::ExtExp(p.LnK1)), kOffset);
    fit.Beta1 = p.BetaAtBound ? kOffset : std::max(p.Beta1, kOffset);
    fit.ProfileEvaluations = evaluations_;
    return fit;
}

}  // namespace UAnalysis
