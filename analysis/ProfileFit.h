// The inner fit of the threshold power function's profile: for a fixed theta1 the model is
// linear in ln k1 and Beta1, ln R = ln k1 + Beta1 · x with x = ln(S − theta1), so its least
// squares fit is the regression of y = ln R on x, in closed form from a few sums over the points.
// Free functions of those sums, for the profile intervals and any other fit along theta1.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/ProfileSums.h"

namespace Profile {

// The sums of the fit at one theta1 (TSums) and their slopes over u (TSlopes) come from
// TProfileSums (ProfileSums.h).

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

// One end of Beta1's or ln k1's interval at each theta1, an envelope over theta1 whose extremes
// are the ends of the profile interval: `sign` as BetaEnd's and LogKEnd's; None for an end that
// is not wanted.
struct TEnvelope {
    enum class TKind { None, Beta, LogK } kind = TKind::None;
    int sign = 1;
    explicit operator bool() const { return kind != TKind::None; }
};

// The envelope's value at this theta1 where the SSE may rise by `room` above the fit's (ȳ = ybar
// over N points); −∞ where room is negative, the fit's SSE there already beyond the quantile.
inline long double EnvelopeEnd(const TEnvelope& e, const TSums& t, long double ybar, long double N, long double room) {
    if (room < 0.0L) return -std::numeric_limits<long double>::infinity();
    return e.kind == TEnvelope::TKind::Beta ? BetaEnd(e.sign, t, room) : LogKEnd(e.sign, t, ybar, N, room);
}

// dSSE/du of the fit: d(cxy² / cxx) = 2·b·dcxy − b²·dcxx, b = cxy / cxx.
inline long double FittedSSESlope(const TSums& t, const TSlopes& d) {
    const long double b = t.cxy / t.cxx;
    return b * (b * d.cxx - 2.0L * d.cxy);
}

// The envelope's derivative over u where room = T − SSE > 0 (N points): with b = cxy / cxx,
// db = (dcxy − b·dcxx) / cxx and droom = −dSSE,
//   Beta1's end s·b + √(room / cxx):            s·db + (droom − room·dcxx / cxx) / (2·√(room / cxx)·cxx);
//   ln k1's end s·(ȳ − b·x̄) + √(room·q), q = 1/N + x̄² / cxx, dq = x̄·(2·dx̄ − x̄·dcxx / cxx) / cxx:
//                                               −s·(db·x̄ + b·dx̄) + (droom·q + room·dq) / (2·√(room·q)).
inline long double EnvelopeSlope(const TEnvelope& e, const TSums& t, const TSlopes& d, long double N,
                                 long double room) {
    const long double b = t.cxy / t.cxx, db = (d.cxy - b * d.cxx) / t.cxx, droom = -FittedSSESlope(t, d);
    if (e.kind == TEnvelope::TKind::Beta) {
        const long double r = std::sqrt(room / t.cxx);
        return e.sign * db + (droom - room * d.cxx / t.cxx) / (2.0L * r * t.cxx);
    }
    const long double q = 1.0L / N + t.xbar * t.xbar / t.cxx;
    const long double dq = t.xbar * (2.0L * d.xbar - t.xbar * d.cxx / t.cxx) / t.cxx;
    return -e.sign * (db * t.xbar + b * d.xbar) + (droom * q + room * dq) / (2.0L * std::sqrt(room * q));
}

}  // namespace Profile
