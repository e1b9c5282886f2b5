// The chi-square distribution function by adaptive Gauss–Legendre quadrature of its density.
#include "numerics/UPValChiSqr.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/CheckedMath.h"
#include "platform/Fpu.h"

namespace UPValChiSqr {

int ChiSquareDF = 0;

namespace {

// An interval at least this wide is always split.
constexpr long double SplitWidth = 1.0L;

// Checked sum: an overflow raises its error instead of travelling on as an infinity (possible
// only for a df so large that the unnormalised density leaves the extended range).
inline long double Add(long double a, long double b) { return Platform::Finite(a + b); }

// NormalKernel with the values at negative points kept for the positive ones. The quadrature
// over [−r, r] takes its points on [0, r] as the exact mirror images of those on [−r, 0] (the
// nodes are symmetric, and a rounded sum or product changes sign with its operands), and the
// kernel is even in floating point too ((−t)·(−t) = t·t), so the value at t > 0 is the one
// taken at −t: the same bits, half the exponentials. The points come in rules of nine (one
// GaussLegendre9 each), and a rule on [0, r] takes the points of its mirror image on [−r, 0]
// in reverse order: it is found once, by its first point, and then read backwards. A point
// that is not the one expected is evaluated.
class TMirroredNormalKernel {
public:
    long double operator()(long double t) {
        const bool first = position_ == 0;
        position_ = position_ == 8 ? 0 : position_ + 1;
        if (t > 0.0L) {
            if (first) next_ = FindRule(-t);
            if (next_ != 0 && kept_[next_ - 1].t == -t) return kept_[--next_].value;
            next_ = 0;
            return NormalKernel(t);
        }
        const long double value = NormalKernel(t);
        if (t < 0.0L) {
            kept_.push_back({t, value});
            if (position_ == 0) KeepRule();  // the rule's last point
        }
        return value;
    }

private:
    struct TKept {
        long double t, value;
    };

    // The slot of rules_ for the rule whose last point is t, or the empty one where it would go
    // (open addressing, the significand's bits mixed by a multiplication).
    std::size_t Slot(long double t) const {
        std::uint64_t bits;
        std::memcpy(&bits, &t, sizeof bits);
        const std::size_t mask = rules_.size() - 1;
        std::size_t i = static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ULL) >> 40) & mask;
        while (rules_[i] != 0 && kept_[rules_[i] - 1].t != t) i = (i + 1) & mask;
        return i;
    }

    // One past the kept point t that ends a rule, or 0.
    std::size_t FindRule(long double t) const { return rules_[Slot(t)]; }

    // Indexes the rule that the last kept point ends.
    void KeepRule() {
        if (4 * (++ruleCount_) > rules_.size()) {
            rules_.assign(rules_.size() * 2, 0);
            for (std::size_t end = 9; end < kept_.size(); end += 9)
                if (const std::size_t slot = Slot(kept_[end - 1].t); rules_[slot] == 0) rules_[slot] = end;
        }
        if (const std::size_t slot = Slot(kept_.back().t); rules_[slot] == 0) rules_[slot] = kept_.size();
    }

    int position_ = 0;      // of the next point in its rule
    std::size_t next_ = 0;  // one past the kept point the next positive one should mirror, or 0
    std::size_t ruleCount_ = 0;
    std::vector<TKept> kept_;                                        // the negative points and their values
    std::vector<std::size_t> rules_ = std::vector<std::size_t>(32);  // one past a rule's last kept point, 0 empty
};

}  // namespace

long double GaussLegendre9(TIntegrandRef f, long double a, long double b) {
    // h = (b − a)/2, mid = (b + a)/2
    const long double h = Platform::Finite((b - a) * 0.5L);
    const long double mid = Platform::Finite((b + a) * 0.5L);
    // S = Σ wᵢ · f(h·tᵢ + mid)
    long double S = 0.0L;
    for (int i = 0; i < 9; ++i) S = Add(S, GaussWeights[i] * f(h * GaussNodes[i] + mid));
    return Platform::Finite(h * S);
}

void AdaptiveStep(long double& est, TIntegrandRef f, long double a, long double b) {
    const long double m = Platform::Finite((a + b) * 0.5L);
    long double L = GaussLegendre9(f, a, m);
    long double R = GaussLegendre9(f, m, b);
    // err = |est − L − R|
    const long double err = std::fabs(Platform::Finite(est - L - R));
    const long double sum = Add(L, R);
    // Accept a narrow interval when err < tol·|L + R|, or when |L + R| + |est| < tol.
    const bool narrow = std::fabs(b - a) < SplitWidth;
    if (narrow && (err < Tolerance * std::fabs(sum) || std::fabs(sum) + std::fabs(est) < Tolerance)) {
        est = sum;
        return;
    }
    // Each half refines its own 9-point value.
    AdaptiveStep(L, f, a, m);
    AdaptiveStep(R, f, m, b);
    est = Add(L, R);
}

long double AdaptiveIntegral(TIntegrandRef f, long double a, long double b) {
    long double est = 0.0L;
    AdaptiveStep(est, f, a, b);
    return est;
}

long double GaussLegendre9(TIntegrand f, long double a, long double b) {
    return GaussLegendre9(TIntegrandRef(f), a, b);
}

void AdaptiveStep(long double& est, TIntegrand f, long double a, long double b) {
    AdaptiveStep(est, TIntegrandRef(f), a, b);
}

long double AdaptiveIntegral(TIntegrand f, long double a, long double b) {
    return AdaptiveIntegral(TIntegrandRef(f), a, b);
}

long double RealPower(long double base, long double exponent) {
    // base^exponent = exp(exponent · ln base)
    return Platform::Exp(exponent * Platform::Ln(base));
}

long double ChiSquareKernel(long double t, int df) {
    // t^(df/2 − 1) · e^(−t/2)
    return Platform::Finite(RealPower(t, df / 2.0L - 1.0L) * Platform::Exp(-t / 2.0L));
}

long double ChiSquareKernel(long double t) { return ChiSquareKernel(t, ChiSquareDF); }

long double NormalKernel(long double t) {
    // e^(−t²/2)
    return Platform::Exp(-(t * t) / 2.0L);
}

long double GammaHalfInt(long double v) {
    // Γ(v) = (v − 1)·Γ(v − 1), down to Γ(1) = 1 or Γ(1/2) = √π.
    if (v > 1.25L) return Platform::Finite((v - 1.0L) * GammaHalfInt(v - 1.0L));
    if (v > 0.75L) return 1.0L;
    return Platform::Sqrt(Pi);
}

long double ChiSquareCDF(int df, long double x) {
    Platform::SetExtendedPrecision();
    ChiSquareDF = df;
    return ChiSquareProbability(df, x);
}

long double ChiSquareProbability(int df, long double x) {
    Platform::SetExtendedPrecision();
    if (!(x > 0.0L)) return 0.0L;
    if (df >= 2) {
        // ∫₀ˣ t^(df/2 − 1) e^(−t/2) dt / (Γ(df/2) · 2^(df/2))
        const auto kernel = [df](long double t) { return ChiSquareKernel(t, df); };
        const long double I = AdaptiveIntegral(kernel, 0.0L, x);
        return Platform::Div(I, Platform::Finite(GammaHalfInt(df / 2.0L) * RealPower(2.0L, df / 2.0L)));
    }
    // ∫ from −√x to √x of e^(−t²/2) dt / √(2π)
    const long double r = Platform::Sqrt(x);
    TMirroredNormalKernel normal;
    const long double I = AdaptiveIntegral(TIntegrandRef(normal), -r, r);
    return Platform::Div(I, Platform::Sqrt(2.0L * Pi));
}

}  // namespace UPValChiSqr
