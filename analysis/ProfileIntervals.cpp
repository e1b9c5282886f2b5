#include "analysis/ProfileIntervals.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "analysis/ProfileFit.h"
#include "analysis/ProfileScreening.h"
#include "analysis/ProfileSearch.h"
#include "analysis/ProfileSums.h"
#include "platform/CheckedMath.h"
#include "platform/ExtExp.h"
#include "platform/ExtLog.h"

namespace Profile {

namespace {

// ln x and e^x by our own functions, which give the same bits on every processor (the C
// library's rest on x87 instructions whose last bit differs between makers); ln keeps the C
// library's −∞ at 0.
long double Log(long double x) { return x > 0.0L && std::isfinite(x) ? Platform::ExtLog(x) : std::log(x); }
using Platform::ExtExp;

constexpr long double kInfinity = std::numeric_limits<long double>::infinity();
// theta1 = MinStimulus − e^u, and S − theta1 = (S − MinStimulus) + e^u without cancellation, so
// that theta1 can come as close to the smallest stimulus as e^u can be small: u down to
// kNearMin (e^u about 1e-4777). u above ln(largest S) + kFarBelow puts theta1 so far below
// that the logarithms of S − theta1 no longer tell the stimuli apart in extended precision.
// These are the ends of theta1's range as far as a profile can see.
constexpr long double kNearMin = -11000.0L;
constexpr long double kFarBelow = 30.0L;
// The coarse grid of u that every minimisation over theta1 looks at first: kGridPoints steps
// from ln(MinStimulus) − kGridBelowMin (theta1 within about 1e-26 of the smallest stimulus) to
// the far end.
constexpr int kGridPoints = 48;
constexpr long double kGridBelowMin = 60.0L;
// The grid of u over theta1's interval from which the ends of Beta1's and k1's intervals are
// searched.
constexpr int kEnvelopeGrid = 16;

// The profiles of one data set over theta1 = MinStimulus − e^u: the inner fit's sums in extended
// precision, the fit's limits at both ends of theta1's range, and the searches over u, which look
// at the screening's values (TQuickProfile) first.
class TProfiles {
public:
    TProfiles(const UAnalysis::TDataSet& data, long double minStimulus, const UAnalysis::TOptions& options)
        : s_(data.Stimulus), n_(data.Stimulus.size()), minS_(minStimulus) {
        long double largest = 0.0L, sy = 0.0L;
        std::vector<long double> offset, yc;  // S − MinStimulus, y − ȳ
        y_.resize(n_);
        Platform::LnArray(data.Rating.data(), y_.data(), n_);
        for (std::size_t i = 0; i < n_; ++i) {
            sy += y_[i];
            largest = std::max(largest, std::fabs(s_[i]));
            offset.push_back(s_[i] - minS_);
        }
        ybar_ = sy / static_cast<long double>(n_);
        for (const long double y : y_) {
            yc.push_back(y - ybar_);
            cyy_ += (y - ybar_) * (y - ybar_);
        }
        uLow_ = kNearMin;
        uHigh_ = Log(largest) + kFarBelow;
        sums_ = TProfileSums<long double>(offset, yc);
        quick_ = TQuickProfile({offset, yc, ybar_, cyy_}, options.QuickScreening);
    }

    long double N() const { return static_cast<long double>(n_); }
    // The limit of the SSE as theta1 runs to −∞ with Beta1 growing as |theta1| (and k1 shrinking
    // to 0): ln(S − theta1) ≈ ln|theta1| + S / |theta1|, so the model becomes ln R linear in S, and
    // the limit is the SSE of that regression, Σ(y − ȳ)² − Σ(S − S̄)(y − ȳ)² / Σ(S − S̄)². Infinite
    // where the ratings do not rise with the stimulus (no such valley).
    long double FarLimitSSE() const {
        long double sbar = 0.0L;
        for (const long double v : s_) sbar += v;
        sbar /= N();
        long double css = 0.0L, csy = 0.0L;
        for (std::size_t i = 0; i < n_; ++i) {
            css += (s_[i] - sbar) * (s_[i] - sbar);
            csy += (s_[i] - sbar) * (y_[i] - ybar_);
        }
        return css > 0.0L && csy > 0.0L ? std::max(cyy_ - csy * csy / css, 0.0L) : kInfinity;
    }
    // The limit of the fit as theta1 rises to the smallest stimulus: ln(S − theta1) runs to −∞ at
    // the points of the smallest stimulus while the others keep ln(S − MinStimulus), so Beta1 → 0
    // while Beta1 · ln(S − theta1) at those points tends to the difference of the two groups'
    // means: the fit tends to each group's mean of ln R, ln k1 to the mean of the other points.
    struct TNearLimit {
        long double sse = 0, logK = 0, others = 0;  // the SSE, ln k1, the number of other points
    };
    TNearLimit NearLimit() const {
        long double sumAt = 0.0L, sumOthers = 0.0L, at = 0.0L, others = 0.0L;
        for (std::size_t i = 0; i < n_; ++i) {
            (s_[i] == minS_ ? sumAt : sumOthers) += y_[i];
            (s_[i] == minS_ ? at : others) += 1.0L;
        }
        TNearLimit l;
        l.others = others;
        l.logK = sumOthers / others;
        const long double meanAt = sumAt / at;
        for (std::size_t i = 0; i < n_; ++i) {
            const long double e = y_[i] - (s_[i] == minS_ ? meanAt : l.logK);
            l.sse += e * e;
        }
        return l;
    }
    long double ULow() const { return uLow_; }
    long double UHigh() const { return uHigh_; }
    long double Theta(long double u) const { return minS_ - ExtExp(u); }
    long double U(long double theta) const { return Log(minS_ - theta); }

    // The sums at theta1 = MinStimulus − e^u (TProfileSums::At), with their slopes where asked.
    TSumsAt Sums(long double u, bool slopes = false) { return sums_.At(u, ExtExp(u), slopes); }

    // The SSE at theta1 with ln k1 and Beta1 fitted.
    long double ThetaSSE(const TSums& t) const { return FittedSSE(cyy_, t); }

    // The screening's sums at u (ProfileScreening.h), exact from Sums where doubles save nothing.
    TQuickSums QuickSums(long double u) { return quick_.Sums(u, Exact()); }
    // The screening's SSE at u with its error bound.
    TQuickValue QuickThetaSSE(long double u) { return quick_.ThetaSSE(u, Exact()); }

    // The ends of Beta1's and ln k1's intervals at one theta1 (see ProfileIntervals), from the
    // sums there and T, the SSE at the quantile: sign +1 the upper end, −1 the lower one
    // negated; −∞ where the SSE at theta1 exceeds T. Directly, and from the screening's sums
    // with a bound on the distance from that.
    void SetQuantileSSE(long double T) { T_ = T; }
    long double Envelope(const TEnvelope& e, const TSums& t) const {
        return EnvelopeEnd(e, t, ybar_, N(), T_ - ThetaSSE(t));
    }
    TQuickValue QuickEnvelope(const TEnvelope& e, const TQuickSums& q) const { return quick_.Envelope(e, q, T_); }

    // The smallest ThetaSSE over u: the best point of a grid, then secant steps on the SSE's
    // derivative around it; the best u goes into u0.
    long double MinThetaSSE(long double& u0) {
        const auto inRange = [&](long double u) { return u >= uLow_ && u <= uHigh_; };
        const auto g = [&](long double u) {
            const TSumsAt at = inRange(u) ? Sums(u) : TSumsAt{};
            return at.defined ? ThetaSSE(at.sums) : kInfinity;
        };
        const auto step = [&](long double u) {
            TSlopePoint p{u};
            if (const TSumsAt at = inRange(u) ? Sums(u, true) : TSumsAt{}; at.defined) {
                p.Value = ThetaSSE(at.sums);
                p.Slope = FittedSSESlope(at.sums, at.slopes);
            }
            return p;
        };
        // The start: the best point of a coarse grid over the range, so that the search is not
        // caught in a minimum far from the lowest one (the SSE can have one near each end of the
        // range and one inside). The grid is first taken in double precision; only the points
        // that may be the best within the bounds of that are taken again from the sums, in order,
        // so that the point chosen is the one the sums alone would choose.
        const long double gridLow = GridLow(uLow_);
        std::array<long double, kGridPoints + 1> grid;
        std::array<TQuickValue, kGridPoints + 1> quick;
        long double bound = kInfinity;
        for (int k = 0; k <= kGridPoints; ++k) {
            grid[k] = gridLow + (uHigh_ - gridLow) * k / kGridPoints;
            const bool inRange = grid[k] >= uLow_ && grid[k] <= uHigh_;  // as g has it
            quick[k] = inRange ? QuickThetaSSE(grid[k]) : TQuickValue{kInfinity, 0.0L};
            bound = std::min(bound, quick[k].value + quick[k].error);
        }
        long double fStart = kInfinity;
        u0 = uHigh_;
        for (int k = 0; k <= kGridPoints; ++k) {
            if (!(quick[k].value - quick[k].error <= bound)) continue;
            const long double f = quick[k].error == 0.0L ? quick[k].value : g(grid[k]);
            if (f < fStart) {
                fStart = f;
                u0 = grid[k];
            }
        }
        if (!std::isfinite(fStart)) return fStart;
        // The descent from the best grid point between its neighbours (below the lowest, down to
        // the end of the range).
        const long double width = (uHigh_ - gridLow) / kGridPoints;
        long double lo = u0 - width < gridLow ? uLow_ : u0 - width, hi = std::min(uHigh_, u0 + width);
        long double curvature = 0.0L;
        const TSlopePoint best = SecantDescent(step, lo, hi, step(u0), curvature, kIntervalSearch.slopeTolerance,
                                               kIntervalSearch.maxSlopeSteps)
                                     .value;
        if (!(best.Value < fStart)) return fStart;
        u0 = best.U;
        return best.Value;
    }

    // The largest values over u in [lo, hi] of each of the envelopes (−∞ where one is not
    // defined; an empty one is skipped): the best of `start` and of a grid of kEnvelopeGrid steps
    // over [lo, hi], then for each secant steps on its derivative from its best point between that
    // point's neighbours on the grid. The grid is first taken in double precision; only the points that
    // may be an envelope's best within the bounds of that are taken again from the sums, in
    // order, so that each envelope starts where the sums alone would have it start.
    template <std::size_t K>
    std::array<long double, K> MaxOverU(const std::array<TEnvelope, K>& fs, long double lo, long double hi,
                                        long double start) {
        constexpr int kPoints = kEnvelopeGrid + 2;  // start, then the grid
        const long double gridLow = GridLow(lo), width = (hi - gridLow) / kEnvelopeGrid;
        std::array<long double, kPoints> us;
        std::array<TQuickSums, kPoints> quick;
        std::array<std::array<TQuickValue, K>, kPoints> values;
        std::array<long double, K> bound;
        bound.fill(-kInfinity);
        for (int i = 0; i < kPoints; ++i) {
            const int k = i - 1;
            us[i] = k < 0 ? start : k == kEnvelopeGrid ? hi : gridLow + width * k;
            if (!(us[i] >= lo && us[i] <= hi)) {
                quick[i].told = true;
                quick[i].defined = false;
                continue;
            }
            quick[i] = QuickSums(us[i]);
            if (quick[i].told && !quick[i].defined) continue;
            for (std::size_t j = 0; j < K; ++j) {
                if (!fs[j]) continue;
                values[i][j] = QuickEnvelope(fs[j], quick[i]);
                bound[j] = std::max(bound[j], values[i][j].value - values[i][j].error);
            }
        }
        std::array<long double, K> value, best;
        value.fill(-kInfinity);
        best.fill(start);
        for (int i = 0; i < kPoints; ++i) {
            if (quick[i].told && !quick[i].defined) continue;
            std::array<bool, K> wanted{};
            bool any = false;
            for (std::size_t j = 0; j < K; ++j) {
                wanted[j] = fs[j] && values[i][j].value + values[i][j].error >= bound[j];
                any = any || wanted[j];
            }
            if (!any) continue;
            TSums t = quick[i].sums;
            if (!quick[i].exact) {
                const TSumsAt at = Sums(us[i]);
                if (!at.defined) continue;
                t = at.sums;
            }
            for (std::size_t j = 0; j < K; ++j) {
                if (!wanted[j]) continue;
                if (const long double v = Envelope(fs[j], t); v > value[j]) {
                    value[j] = v;
                    best[j] = us[i];
                }
            }
        }
        if (!(width > 0.0L)) return value;
        for (std::size_t j = 0; j < K; ++j) {
            if (!fs[j] || !std::isfinite(value[j])) continue;
            // The envelope negated, defined where the SSE lies below T (its derivative grows
            // without bound where the room closes).
            const auto step = [&](long double u) {
                TSlopePoint p{u};
                if (const TSumsAt at = u >= lo && u <= hi ? Sums(u, true) : TSumsAt{}; at.defined) {
                    const long double room = T_ - ThetaSSE(at.sums);
                    if (room > 0.0L) {
                        p.Value = -EnvelopeEnd(fs[j], at.sums, ybar_, N(), room);
                        p.Slope = -EnvelopeSlope(fs[j], at.sums, at.slopes, N(), room);
                    }
                }
                return p;
            };
            long double from = std::max(lo, best[j] - width), to = std::min(hi, best[j] + width), curvature = 0.0L;
            if (!(from < to)) continue;
            // A best point where the room closes (an end of theta1's interval) starts the descent
            // from the middle of its bracket instead.
            TSlopePoint first = step(best[j]);
            if (!std::isfinite(first.Value)) first = step(from + (to - from) / 2.0L);
            const auto descent = SecantDescent(step, from, to, first, curvature, kIntervalSearch.slopeTolerance,
                                               kIntervalSearch.maxSlopeSteps);
            // Where the middle has no value either, the grid's best stays.
            if (descent.end != TSearchEnd::Undefined) value[j] = std::max(value[j], -descent.value.Value);
        }
        return value;
    }

private:
    // Sums as the screening calls them.
    TExactSums Exact() {
        return [this](long double u) { return Sums(u); };
    }

    // The lowest u of a grid over [lo, ...]: theta1 not closer to the smallest stimulus than
    // about 1e-26 of it, where the SSE no longer changes in extended precision.
    long double GridLow(long double lo) const { return std::max(lo, Log(minS_) - kGridBelowMin); }

    const std::vector<long double>& s_;
    std::size_t n_;
    long double minS_;
    std::vector<long double> y_;      // ln R
    TProfileSums<long double> sums_;  // the inner fit's sums over theta1
    TQuickProfile quick_;             // the screening of the searches' points
    long double ybar_ = 0, cyy_ = 0;
    long double T_ = 0;  // the SSE at the quantile, for the envelopes
    long double uLow_ = 0, uHigh_ = 0;
};

}  // namespace

TProfileIntervals ProfileIntervals(const UAnalysis::TDataSet& data, const UAnalysis::TResults& results) {
    return ProfileIntervals(data, results, UAnalysis::TOptions{});
}

TProfileIntervals ProfileIntervals(const UAnalysis::TDataSet& data, const UAnalysis::TResults& results,
                                   const UAnalysis::TOptions& options) {
    // A global fit on a bound of its domain: there the region within the quantile reaches beyond
    // the domain, so the intervals on the domain straight away.
    const bool computable = data.Stimulus.size() >= 3 && results.MinStimulus > results.EstTheta1 && results.SSE1 > 0.0L;
    if (computable && results.ThresholdFit == UAnalysis::TThresholdFit::Global && Detail::OnDomainBound(results))
        return BoundedProfileIntervals(data, results);
    TProfileIntervals r = Detail::FreeProfileIntervals(data, results, options);
    // Where the region reaches beyond the fit's domain, the intervals on the domain instead (the
    // data sets whose intervals are not computed at all stay so).
    const bool computed = data.Stimulus.size() >= 3 && results.MinStimulus > results.EstTheta1 && r.SSE1 > 0.0L;
    if (computed && !InsideDomain(r, results.MinStimulus)) return BoundedProfileIntervals(data, results);
    return r;
}

namespace Detail {
bool OnDomainBound(const UAnalysis::TResults& results) {
    return results.EstK1 == UAnalysis::kModel2Bound || results.EstBeta1 == UAnalysis::kModel2Bound ||
           results.EstTheta1 == results.MinStimulus - UAnalysis::kModel2Bound;
}

TProfileIntervals FreeProfileIntervals(const UAnalysis::TDataSet& data, const UAnalysis::TResults& results,
                                       const UAnalysis::TOptions& options) {
    TProfileIntervals r;
    r.SSE1 = results.SSE1;
    if (data.Stimulus.size() < 3 || !(results.MinStimulus > results.EstTheta1)) return r;
    TProfiles p(data, results.MinStimulus, options);
    const long double N = p.N();

    // The theta1 profile's minimum: a global fit's own, the least-squares minimum over the domain
    // (where the profile has a smaller one outside the domain, the region reaches beyond it, and
    // the intervals on the domain, which refer to the global fit, take over), else the search's.
    long double uBest = 0.0L;
    if (results.ThresholdFit == UAnalysis::TThresholdFit::Global) {
        uBest = p.U(results.EstTheta1);
    } else if (const long double best = p.MinThetaSSE(uBest); best < r.SSE1 * (1.0L - kIntervalSearch.improvement)) {
        r.SSE1 = best;
        r.ImprovedSSE1 = true;
    }
    // The deviances refer to the smallest SSE, the far limit included (which no finite theta1
    // reaches). Where that limit lies within the quantile of it, the valley towards theta1 = −∞
    // never leaves the interval: theta1 has no lower end, Beta1 no upper end, k1 no lower end.
    const long double farLimit = p.FarLimitSSE();
    const long double sse1 = std::min(r.SSE1, farLimit);
    if (!(sse1 > 0.0L)) return r;
    const bool valleyOpen = N * Log(farLimit / sse1) < kChiSquare1Quantile95;
    const auto deviance = [&](long double sse) { return N * Log(sse / sse1) - kChiSquare1Quantile95; };

    // theta1: the profile along u (theta1 = MinStimulus − e^u); smaller u is larger theta1.
    const auto thetaDeviance = [&](long double u) {
        const TSumsAt at = p.Sums(u);
        return at.defined ? deviance(p.ThetaSSE(at.sums)) : kInfinity;
    };
    // uNear and uFar: the ends in u, towards the smallest stimulus and away from it.
    // The sign of the deviance from the double-precision SSE where its error bound decides it
    // (the deviance rises with the SSE, in floating point too).
    const auto thetaSign = [&](long double u) {
        const auto q = p.QuickThetaSSE(u);
        if (!std::isfinite(q.error)) return 0;
        if (deviance(q.value + q.error) < 0.0L) return -1;
        if (deviance(std::max(q.value - q.error, 0.0L)) >= 0.0L) return 1;
        return 0;
    };
    // A search that lost its bracket met the end of the range first: the profile stays within
    // the quantile up to there, and theta1's interval has no end on that side.
    const TRootSearch& limits = kIntervalSearch.root;
    const std::optional<long double> uNear =
        RisingZero(
            thetaDeviance, thetaSign, uBest, -0.25L, [&](long double v) { return v < p.ULow(); }, limits)
            .value;
    if (uNear && p.Theta(*uNear) < results.MinStimulus) r.Theta1High95 = p.Theta(*uNear);
    std::optional<long double> uFar;
    if (!valleyOpen)
        uFar = RisingZero(
                   thetaDeviance, thetaSign, uBest, 0.25L, [&](long double v) { return v > p.UHigh(); }, limits)
                   .value;
    if (uFar) r.Theta1Low95 = p.Theta(*uFar);

    // Beta1 and ln k1. At a fixed theta1 the SSE is a quadratic form in (ln k1, Beta1) around the
    // regression's fit (â, b̂) with minimum SSE_θ, so the values whose profile stays within the
    // quantile there form an interval in closed form: Beta1 = b̂ ± √((T − SSE_θ) / Σ(x − x̄)²) and
    // ln k1 = â ± √((T − SSE_θ) · (1/N + x̄² / Σ(x − x̄)²)), T the SSE at the quantile. Each
    // profile interval is the union of these over theta1's interval: its ends are the largest
    // and the smallest of them over theta1, each one search over u.
    const long double T = sse1 * ExtExp(kChiSquare1Quantile95 / N);
    const long double uFrom = uNear ? *uNear : p.ULow(), uTo = uFar ? *uFar : p.UHigh();
    p.SetQuantileSSE(T);
    using TKind = TEnvelope::TKind;
    // Where theta1's interval reaches the smallest stimulus, the ends there are the limits of
    // the fit: Beta1 → 0, so Beta1 has no lower end, and ln k1 = the other points' mean
    // ± √((T − SSE) / their number).
    const auto near = p.NearLimit();
    const long double nearRoom = T - near.sse;
    const long double nearLogK = !uNear && nearRoom >= 0.0L && near.others > 0.0L
                                     ? std::sqrt(nearRoom / near.others)
                                     : -kInfinity;  // no limit to take into account
    // An end is kept where it is a finite positive extended real: Beta1 above 0, ln k1 within
    // ±kLogRange.
    constexpr long double kLogRange = 11355.0L;
    const auto positive = [](long double b) { return b > 0.0L && std::isfinite(b) ? std::optional(b) : std::nullopt; };
    const auto k1 = [&](long double a) { return std::fabs(a) <= kLogRange ? std::optional(ExtExp(a)) : std::nullopt; };
    const auto [betaLow, betaHigh, logKLow, logKHigh] = p.MaxOverU<4>(
        {uNear ? TEnvelope{TKind::Beta, -1} : TEnvelope(), valleyOpen ? TEnvelope() : TEnvelope{TKind::Beta, +1},
         valleyOpen ? TEnvelope() : TEnvelope{TKind::LogK, -1}, TEnvelope{TKind::LogK, +1}},
        uFrom, uTo, uBest);
    if (uNear) r.Beta1Low95 = positive(-betaLow);
    if (!valleyOpen) r.Beta1High95 = positive(betaHigh);
    if (!valleyOpen) r.K1Low95 = k1(-std::max(logKLow, -near.logK + nearLogK));
    r.K1High95 = k1(std::max(logKHigh, near.logK + nearLogK));
    return r;
}

TThetaSSEAt ThetaSSEAt(const UAnalysis::TDataSet& data, long double minStimulus, long double u) {
    TProfiles p(data, minStimulus, UAnalysis::TOptions{});
    const TSumsAt at = p.Sums(u);
    const long double extended = at.defined ? p.ThetaSSE(at.sums) : kInfinity;
    const auto quick = p.QuickThetaSSE(u);
    return {extended, quick.value, quick.error};
}

std::array<TThetaSSEAt, 4> EnvelopesAt(const UAnalysis::TDataSet& data, long double minStimulus, long double T,
                                       long double u) {
    TProfiles p(data, minStimulus, UAnalysis::TOptions{});
    p.SetQuantileSSE(T);
    const TSumsAt at = p.Sums(u);
    const auto quick = p.QuickSums(u);
    using TKind = TEnvelope::TKind;
    const TEnvelope envelopes[4] = {{TKind::Beta, -1}, {TKind::Beta, +1}, {TKind::LogK, -1}, {TKind::LogK, +1}};
    std::array<TThetaSSEAt, 4> ends;
    for (int j = 0; j < 4; ++j) {
        const auto q = p.QuickEnvelope(envelopes[j], quick);
        ends[j] = {at.defined ? p.Envelope(envelopes[j], at.sums) : -kInfinity, q.value, q.error};
    }
    return ends;
}
}  // namespace Detail

}  // namespace Profile
