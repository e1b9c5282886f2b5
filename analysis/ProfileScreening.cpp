#include "analysis/ProfileScreening.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ExtExp.h"
#include "platform/ExtLog.h"

namespace Profile {

namespace {

constexpr long double kInfinity = std::numeric_limits<long double>::infinity();

// The range of doubles the screening keeps to, the error of one of its logarithms and its sums'
// roundoff.
using Platform::kDoubleEpsilon;
using Platform::kQuickHigh;
using Platform::kQuickLogError;
using Platform::kQuickLow;

}  // namespace

TQuickProfile::TQuickProfile(const TScreenedPoints& points, bool enabled)
    : enabled_(enabled), sums_(points.offset, points.yc), ybar_(points.ybar), cyy_(points.cyy) {}

// Where theta1 lies so far below that the series serves (no logarithms to save) or the
// differences leave the range of doubles, the sums are the extended ones (exact).
TQuickSums TQuickProfile::Sums(long double u, const TExactSums& exact) {
    TQuickSums q;
    if (!enabled_) {
        q.told = false;
        return q;
    }
    const long double gap = Platform::ExtExp(u);
    const long double largestOffset = sums_.LargestOffset();
    const bool inDoubles = gap > kQuickLow && largestOffset + gap < kQuickHigh;
    if (inDoubles && !SeriesServes(largestOffset, gap)) return InDoubles(u, gap);
    q.exact = true;
    const TSumsAt at = exact(u);
    q.defined = at.defined;
    q.sums = at.sums;
    q.sse = q.defined ? FittedSSE(cyy_, q.sums) : kInfinity;
    return q;
}

TQuickSums TQuickProfile::InDoubles(long double u, long double gap) {
    TQuickSums q;
    // In blocks, as the extended sums (the bound below holds for any order of the additions).
    long double c = 0.0L;
    const auto [s1, s2, s3] = sums_.Blocks(gap, false, c);
    const TSums sums = sums_.Centre(0.0L, c, {s1, s2, s3});
    const long double cxx = sums.cxx, cxy = sums.cxy;
    q.sums = sums;
    // Each x within delta of the extended logarithm: its ulp and the roundings of the
    // offset, the gap and their sum to doubles; the largest |x| is at one end of the offsets.
    // With ‖Δx‖ ≤ √N·delta, |Δcxx| ≤ 2·√cxx·‖Δx‖ + ‖Δx‖² and |Δcxy| ≤ √cyy·‖Δx‖ (Cauchy–
    // Schwarz), |Δx̄| ≤ delta, plus the roundings of the sums here and in the extended
    // calculation (the terms of Σ(x − c) come to at most √(N·s2), those of Σ(x − c)(y − ȳ) to
    // at most √(s2·cyy)). Where |Δcxx| ≤ cxx / 4, cxy² / cxx, and so the SSE, moves by at most
    // 4/3 · (2·|b|·|Δcxy| + Δcxy² / cxx + b²·|Δcxx|), b = cxy / cxx.
    const long double largestX = std::max(std::fabs(u), std::fabs(Platform::ExtLog(sums_.LargestOffset() + gap)));
    const long double delta = kQuickLogError * (largestX + 1.0L), norm = std::sqrt(N()) * delta;
    const long double sumRounding = 4.0L * N() * kDoubleEpsilon;
    q.errorCxx = 2.0L * std::sqrt(std::max(cxx, 0.0L)) * norm + norm * norm + sumRounding * 2.0L * s2;
    q.errorCxy = std::sqrt(cyy_) * norm + sumRounding * std::sqrt(s2 * cyy_);
    q.errorXbar = delta + sumRounding * std::sqrt(s2 / N()) + kDoubleEpsilon * std::fabs(q.sums.xbar);
    if (!(cxx > 4.0L * q.errorCxx)) {
        q.told = false;
        return q;
    }
    const long double b = cxy / cxx;
    q.sse = std::max(cyy_ - cxy * b, 0.0L);
    q.errorSSE = 2.0L * (2.0L * std::fabs(b) * q.errorCxy + q.errorCxy * q.errorCxy / cxx + b * b * q.errorCxx) +
                 sumRounding * cyy_;
    return q;
}

TQuickValue TQuickProfile::ThetaSSE(long double u, const TExactSums& exact) {
    const TQuickSums q = Sums(u, exact);
    if (!q.told) return {0.0L, kInfinity};
    return {q.sse, q.errorSSE};
}

// The bound comes from the bounds on the sums' errors (to first order in each, with the
// denominators at their smallest and twice the room for what that leaves out).
TQuickValue TQuickProfile::Envelope(const TEnvelope& e, const TQuickSums& q, long double T) const {
    if (!q.told) return {0.0L, kInfinity};
    const long double room = T - q.sse;
    if (q.exact) return {q.defined ? EnvelopeEnd(e, q.sums, ybar_, N(), room) : -kInfinity, 0.0L};
    if (room + q.errorSSE < 0.0L) return {-kInfinity, 0.0L};  // surely beyond T
    if (room - q.errorSSE < 0.0L) return {0.0L, kInfinity};
    // |√a − √b| ≤ min(√|a − b|, |a − b| / √a).
    const auto rootError = [](long double a, long double error) {
        return a > 0.0L ? std::min(std::sqrt(error), error / std::sqrt(a)) : std::sqrt(error);
    };
    const long double cxx = q.sums.cxx, smallest = cxx - q.errorCxx;
    const long double b = q.sums.cxy / cxx, errorB = (q.errorCxy + std::fabs(b) * q.errorCxx) / smallest;
    if (e.kind == TEnvelope::TKind::Beta) {
        const long double v = room / cxx, errorV = (q.errorSSE + v * q.errorCxx) / smallest;
        const long double root = std::sqrt(v);
        return {e.sign * b + root, 2.0L * (errorB + rootError(v, errorV)) + kDoubleEpsilon * (std::fabs(b) + root)};
    }
    const long double xbar = q.sums.xbar, ex = q.errorXbar;
    const long double a = ybar_ - b * xbar, errorA = errorB * std::fabs(xbar) + std::fabs(b) * ex + errorB * ex;
    const long double h = 1.0L / N() + xbar * xbar / cxx;
    const long double errorH =
        ((2.0L * std::fabs(xbar) * ex + ex * ex) * cxx + xbar * xbar * q.errorCxx) / (cxx * smallest);
    const long double w = room * h, errorW = q.errorSSE * (h + errorH) + room * errorH;
    const long double root = std::sqrt(w);
    return {e.sign * a + root,
            2.0L * (errorA + rootError(w, errorW)) + kDoubleEpsilon * (std::fabs(a) + std::fabs(ybar_) + root)};
}

}  // namespace Profile
