// Conjugate-gradient minimiser and its line search. The algorithm is written step for step in
// its own order of operations (the last bits of the results depend on it); every operation that
// could overflow or go invalid is checked, so a fault leaves as a Platform::EMathError.
#include "numerics/UOptMultDim.h"

#include <charconv>
#include <cmath>

#include "platform/CheckedMath.h"

namespace UOptMultDim {

using Platform::Div;
using Platform::Finite;

namespace {

// Checked sum, difference and product: an overflow or an invalid operation raises its error
// where a trapping FPU would, instead of travelling on as an infinity or a NaN.
inline long double Add(long double a, long double b) { return Finite(a + b); }
inline long double Sub(long double a, long double b) { return Finite(a - b); }
inline long double Mul(long double a, long double b) { return Finite(a * b); }

// Markers written into FPred by ParabolicStep: points closer than XTol, collinear points,
// vertex outside the bracket. LineSearch takes any FPred above MarkerLimit as a marker.
constexpr long double MarkerClose = 1e4929L;
constexpr long double MarkerLine = 1e4930L;
constexpr long double MarkerOutside = 1e4928L;
constexpr long double MarkerLimit = 1e4900L;
// The step returned when the objective falls only backward.
constexpr long double BackwardOnly = -1e4930L;
// The golden-section fraction.
constexpr long double Golden = 0.382L;
// Parabolas tried before the golden-section fallback: k = 0..MaxParabola.
constexpr int MaxParabola = 20;

// The trace: the sink and the real formatter, both null while the texts are discarded.
struct TTrace {
    TTraceSink sink = nullptr;
    TRealFormatter formatReal = nullptr;
};
TTrace Trace;

bool Tracing() { return Trace.sink != nullptr; }

std::string RealText(long double value) {
    if (Trace.formatReal != nullptr) return Trace.formatReal(value);
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    return std::string(buf, res.ptr);
}

std::string IntText(int value) {
    char buf[16];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

// One line search: the fixed context (objective, n, base point, direction, tolerances, the
// objective's cheaper judgement if any) and the caller's result variables, shared by
// LineValue, ParabolicStep and CallGolden.
struct TLineSearch {
    TObjective Objective;
    int n;
    const TVector& x0;
    const TVector& d;
    long double XTol;
    long double FTol;
    long double& Opt_t;  // step
    long double& FPred;  // predicted minimum or marker
    long double& FNew;   // φ at the step
    const TObjectiveOrder* Order = nullptr;

    // p[i] = t·d[i] + x0[i].
    TVector Point(long double t) const {
        TVector p = x0;
        for (int i = 1; i <= n; ++i) p[i] = Add(Mul(t, d[i]), x0[i]);
        return p;
    }

    // φ(t) = Objective(p).
    long double LineValue(long double t) const { return Finite(Objective(Point(t), n)); }

    // The side of `level` on which φ(t) lies, where Order tells it without φ(t): +1 above
    // (only where `usable` allows it), −1 below; 0 where it cannot tell or there is no Order.
    int Side(long double t, long double level, TUsableSides usable = TUsableSides::Both) const {
        return Order != nullptr ? (*Order)(Point(t), n, level, usable) : 0;
    }

    // The vertex v of the parabola through the three bracket points into Opt_t, its value
    // into FPred and φ(v) into FNew; a marker into FPred when the parabola cannot be used.
    void ParabolicStep(long double tL, long double tM, long double tR, long double fL, long double fM, long double fR) {
        const long double dLM = Sub(tL, tM), dMR = Sub(tM, tR), dRL = Sub(tR, tL);
        if (XTol > std::fabs(dLM) || XTol > std::fabs(dMR) || XTol > std::fabs(dRL)) {
            FPred = MarkerClose;
            return;
        }
        // D = −[(tM − tR)·fL + (tR − tL)·fM + (tL − tM)·fR]
        const long double D = -Add(Add(Mul(dMR, fL), Mul(dRL, fM)), Mul(dLM, fR));
        // N = fL·(tM² − tR²) + fM·(tR² − tL²) + fR·(tL² − tM²)
        const long double tL2 = Mul(tL, tL), tM2 = Mul(tM, tM), tR2 = Mul(tR, tR);
        const long double N = Add(Add(Mul(fL, Sub(tM2, tR2)), Mul(fM, Sub(tR2, tL2))), Mul(fR, Sub(tL2, tM2)));
        if (D == 0.0L) {
            FPred = MarkerLine;
            return;
        }
        // v = −N / (2·D)
        const long double v = Div(-N, Mul(2.0L, D));
        Opt_t = v;
        if (v <= tL || v >= tR) {
            FPred = MarkerOutside;
            return;
        }
        // Q = (tL − tM)·(tM − tR)·(tR − tL)
        const long double Q = Mul(Mul(dLM, dMR), dRL);
        // S = fL·tM·tR·(tR − tM) + fM·tR·tL·(tL − tR) + fR·tL·tM·(tM − tL)
        const long double S =
            Add(Add(Mul(Mul(Mul(fL, tM), tR), -dMR), Mul(Mul(Mul(fM, tR), tL), -dRL)), Mul(Mul(Mul(fR, tL), tM), -dLM));
        // FPred = −N² / (4·D·Q) + S / Q
        FPred = Add(Div(-Mul(N, N), Mul(Mul(4.0L, D), Q)), Div(S, Q));
        FNew = LineValue(v);
    }

    // Golden-section search forward from 0, started afresh: Opt_t and FNew = φ(Opt_t).
    void CallGolden() {
        if (Tracing()) TraceMessage("CallGolden is called");
        long double a = 0.0L;  // left end
        const long double fa = LineValue(0.0L);
        // Halve t from 1000·XTol until φ falls below φ(0) or t drops below XTol.
        // A step at which Order tells that φ stays above φ(0) needs no value.
        long double t = Mul(1000.0L, XTol);
        long double ft = 0.0L;
        for (;;) {
            t = t * 0.5L;
            if (Side(t, fa, TUsableSides::AboveOnly) > 0) {
                if (t < XTol) break;
                continue;
            }
            ft = LineValue(t);
            if (ft < fa || t < XTol) break;
        }
        long double step = 0.0L;
        if (!(t < XTol)) {
            // Double b from t until φ rises above φ(t); only the side of φ(t) on which φ(b) lies
            // is used.
            long double b = t;  // right end
            for (;;) {
                b = Mul(2.0L, b);
                const int side = Side(b, ft);
                if (side > 0) break;
                if (side < 0) continue;
                if (LineValue(b) > ft) break;
            }
            // Golden sections of [a, b]; the carried interior point keeps its value. A new point
            // is only compared with the carried one, and dropped when it is not lower: where
            // Order tells that it lies above, its value is never needed. `known` holds the
            // comparison so told: +1 φ(x2) < φ(x1), −1 not, 0 compare the values. As the
            // section narrows the two values come too close for Order to tell them apart, so
            // after two points in a row that it did not tell it is no longer asked.
            int untold = 0;
            const auto above = [&](long double t, long double level) {
                if (untold >= 2) return false;
                const bool told = Side(t, level, TUsableSides::AboveOnly) > 0;
                untold = told ? 0 : untold + 1;
                return told;
            };
            long double x1 = a + Golden * (b - a);
            long double x2 = b - Golden * (b - a);
            long double f1 = LineValue(x1);
            int known = above(x2, f1) ? -1 : 0;
            long double f2 = known == 0 ? LineValue(x2) : 0.0L;
            do {
                if (known != 0 ? known > 0 : f2 < f1) {
                    a = x1;
                    x1 = x2;
                    f1 = f2;
                    x2 = x1 + Golden * (b - x1);
                    known = above(x2, f1) ? -1 : 0;
                    if (known == 0) f2 = LineValue(x2);
                } else {
                    b = x2;
                    x2 = x1;
                    f2 = f1;
                    x1 = a + Golden * (b - a);
                    known = above(x1, f2) ? 1 : 0;
                    if (known == 0) f1 = LineValue(x1);
                }
            } while (!(std::fabs(b - a) < Mul(XTol, b) || b < XTol));
            step = Add(a, b) * 0.5L;
        }
        Opt_t = step;
        FNew = LineValue(step);
    }

    void Run() {
        // The base point.
        long double tL = 0.0L, tM = 0.0L, tR = 0.0L;
        const long double f0 = LineValue(0.0L);
        long double fL = f0, fM = 0.0L, fR = 0.0L;
        // Bracketing: halve the trial step until φ falls below φ(0) on either side. Only the
        // sides of φ(0) on which the two values lie are used, so a side that Order tells is
        // not evaluated.
        bool plusAtMost = false;  // φ(Opt_t) ≤ φ(0)
        bool fixedBracket = false;
        for (;;) {
            Opt_t = Opt_t * 0.5L;
            if (Opt_t < XTol) {
                fixedBracket = true;
                break;
            }
            const int plusSide = Side(Opt_t, f0);
            const long double fPlus = plusSide == 0 ? LineValue(Opt_t) : 0.0L;
            const int minusSide = Side(-Opt_t, f0);
            const long double fMinus = minusSide == 0 ? LineValue(-Opt_t) : 0.0L;
            plusAtMost = plusSide == 0 ? fPlus <= f0 : plusSide < 0;
            const bool plusBelow = plusSide == 0 ? fPlus < f0 : plusSide < 0;
            const bool minusBelow = minusSide == 0 ? fMinus < f0 : minusSide < 0;
            if (plusBelow || minusBelow) break;
        }
        if (fixedBracket) {
            // The fixed bracket −100·XTol, 0, 100·XTol, evaluated in that order.
            tL = -Mul(100.0L, XTol);
            tM = 0.0L;
            tR = Mul(100.0L, XTol);
            fL = LineValue(tL);
            fM = LineValue(tM);
            fR = LineValue(tR);
        } else if (plusAtMost) {
            // Doubling: tR from the trial step until φ rises above φ(tM). A step at which Order
            // tells that φ is still below φ(tM) needs no value.
            tM = Opt_t;
            fM = LineValue(tM);
            tR = tM;
            for (;;) {
                tR = Mul(2.0L, tR);
                if (Side(tR, fM, TUsableSides::BelowOnly) < 0) continue;
                fR = LineValue(tR);
                if (fR > fM) break;
            }
        } else {
            Opt_t = BackwardOnly;
            return;
        }
        // Interpolation: successive parabolas, at most MaxParabola + 1 of them.
        for (int k = 0;;) {
            ParabolicStep(tL, tM, tR, fL, fM, fR);
            if (FPred > MarkerLimit) {
                CallGolden();
                return;
            }
            const long double v = Opt_t;
            const long double sumF = Add(std::fabs(FPred), std::fabs(FNew));
            // |FNew − FPred| < FTol·(|FPred| + |FNew|)
            if (std::fabs(Sub(FNew, FPred)) < Mul(FTol, sumF)) return;
            if (sumF < FTol) return;
            // |tM − v| < XTol·(|v| + |tM|)
            const long double sumT = Add(std::fabs(v), std::fabs(tM));
            if (std::fabs(Sub(tM, v)) < Mul(XTol, sumT)) return;
            if (sumT < XTol) return;
            if (FNew > fL || FNew > fR) {
                CallGolden();
                return;
            }
            // Keep the three points around the lowest value, in order tL < tM < tR.
            if (v > tM) {
                if (FNew < fM) {
                    tL = tM;
                    fL = fM;
                    tM = v;
                    fM = FNew;
                } else {
                    tR = v;
                    fR = FNew;
                }
            } else {
                if (FNew < fM) {
                    tR = tM;
                    fR = fM;
                    tM = v;
                    fM = FNew;
                } else {
                    tL = v;
                    fL = FNew;
                }
            }
            k = k + 1;
            if (k > MaxParabola) {
                CallGolden();
                return;
            }
        }
    }
};

// The conjugate-gradient cycles, with the objective's judgement Order if any.
void Minimize(TObjective Objective, TGradient Gradient, const TObjectiveOrder* Order, int n, TVector& z,
              long double XTol, long double FTol) {
    int istep = 1;                             // position in the cycle, 1 = steepest descent
    long double Opt_t = 0.0L;                  // step length
    long double f0 = Finite(Objective(z, n));  // objective at z
    long double FPred = 0.0L, FNew = 0.0L;     // line-search outputs, unused here
    TVector zOld, g, gOld, d, dOld;            // iteration start, gradients, directions
    long double fOld;                          // objective at zOld
    for (;;) {
        zOld = z;
        fOld = f0;
        if (istep == 1) {
            Gradient(z, n, g);
            for (int i = 1; i <= n; ++i) d[i] = -g[i];
            Opt_t = Mul(XTol, 1e5L);
        } else {
            gOld = g;
            Gradient(z, n, g);
            // β = Σ g[i]² / Σ gOld[i]² (Fletcher–Reeves)
            long double gg = 0.0L, gg0 = 0.0L;
            for (int i = 1; i <= n; ++i) gg = Add(gg, Mul(g[i], g[i]));
            for (int i = 1; i <= n; ++i) gg0 = Add(gg0, Mul(gOld[i], gOld[i]));
            const long double beta = Div(gg, gg0);
            dOld = d;
            // d = β·dOld − g
            for (int i = 1; i <= n; ++i) d[i] = Sub(Mul(beta, dOld[i]), g[i]);
            Opt_t = Mul(Opt_t, 100.0L);
        }
        // A direction too small to use ends the call or restarts the cycle.
        long double sumD = 0.0L;
        for (int i = 1; i <= n; ++i) sumD = Add(sumD, std::fabs(d[i]));
        if (sumD < FTol) {
            if (istep == 1) return;
            istep = 1;
            continue;
        }
        TLineSearch{Objective, n, z, d, XTol, FTol, Opt_t, FPred, FNew, Order}.Run();
        // No decrease forward along d.
        if (!(Opt_t > 0.0L)) {
            if (istep == 1) return;
            istep = 1;
            continue;
        }
        // A short conjugate step is refused: new cycle from the same point.
        if (istep > 1 && Opt_t < XTol) {
            if (Tracing())
                TraceMessage("Opt_t is too small ==> Opt_t = " + RealText(Opt_t) + "   istep = " + IntText(istep));
            istep = 1;
            continue;
        }
        // z = z + Opt_t·d
        for (int i = 1; i <= n; ++i) z[i] = Add(z[i], Mul(Opt_t, d[i]));
        f0 = Finite(Objective(z, n));
        if (Tracing()) TraceMessage("f0 = " + RealText(f0) + "    istep = " + IntText(istep));
        if (istep == 1) {
            // Δx = Σ|z − zOld|, Sx = Σ(|z| + |zOld|)
            long double dx = 0.0L, sx = 0.0L;
            for (int i = 1; i <= n; ++i) {
                dx = Add(dx, std::fabs(Sub(z[i], zOld[i])));
                sx = Add(sx, Add(std::fabs(z[i]), std::fabs(zOld[i])));
            }
            // |fOld − f0| < |FTol·f0| or |fOld| + |f0| < FTol
            const bool valueOk =
                std::fabs(Sub(fOld, f0)) < std::fabs(Mul(FTol, f0)) || Add(std::fabs(fOld), std::fabs(f0)) < FTol;
            // Δx < XTol·Sx or Δx + Sx < XTol
            const bool pointOk = dx < Mul(XTol, sx) || Add(dx, sx) < XTol;
            if (valueOk && pointOk) return;
        }
        if (istep > n) {
            istep = 1;
            if (Tracing()) TraceMessage("Re-Start");
        } else {
            istep = istep + 1;
        }
    }
}

}  // namespace

void TraceMessage(const std::string& text) {
    if (Trace.sink != nullptr) Trace.sink(text);
}

void SetTraceSink(TTraceSink sink, TRealFormatter formatReal) {
    Trace.sink = sink;
    Trace.formatReal = formatReal;
}

void LineSearch(TObjective Objective, int n, const TVector& x0, const TVector& d, long double& Opt_t,
                long double& FPred, long double& FNew, long double XTol, long double FTol) {
    TLineSearch search{Objective, n, x0, d, XTol, FTol, Opt_t, FPred, FNew};
    search.Run();
}

void LineSearch(TObjectiveFunc Objective, int n, TVector x0, TVector d, long double& Opt_t, long double& FPred,
                long double& FNew, long double XTol, long double FTol) {
    const auto objective = [Objective](const TVector& z, int m) { return Objective(z, m); };
    LineSearch(objective, n, x0, d, Opt_t, FPred, FNew, XTol, FTol);
}

void MinimizeCG(TObjectiveFunc Objective, TGradientProc Gradient, int n, TVector& z, long double XTol,
                long double FTol) {
    const auto objective = [Objective](const TVector& x, int m) { return Objective(x, m); };
    const auto gradient = [Gradient](const TVector& x, int m, TVector& g) { Gradient(x, m, g); };
    MinimizeCG(objective, gradient, n, z, XTol, FTol);
}

void MinimizeCG(TObjective Objective, TGradient Gradient, int n, TVector& z, long double XTol, long double FTol) {
    Minimize(Objective, Gradient, nullptr, n, z, XTol, FTol);
}

void MinimizeCG(TObjective Objective, TGradient Gradient, TObjectiveOrder Order, int n, TVector& z, long double XTol,
                long double FTol) {
    Minimize(Objective, Gradient, &Order, n, z, XTol, FTol);
}

}  // namespace UOptMultDim
