// Satterthwaite's degrees of freedom of the mixed model's contrasts.
#include "study/MixedSatterthwaite.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "study/Cancelled.h"

namespace Study::Mixed {

namespace {

// The step of the differences: this fraction of the parameter's size, the size at least
// kStepFloor (θ may be zero at a boundary).
constexpr long double kStepFraction = 1e-3L;
constexpr long double kStepFloor = 1e-2L;
// lmerTest's tolerance on the eigenvalues of H (as_lmerModLT) and of L V Lᵀ (contestMD's eps,
// R's sqrt(.Machine$double.eps)), and on equal νₘ (get_Fstat_ddf).
constexpr long double kHessianTolerance = 1e-8L;
constexpr long double kContrastTolerance = 1.4901161193847656e-8L;
constexpr long double kEqualNuTolerance = 1e-8L;

using TVarpar = std::vector<long double>;

long double Step(long double v) { return kStepFraction * std::max(std::fabs(v), kStepFloor); }

void CheckCancel(const std::atomic<bool>* cancel) {
    if (cancel != nullptr && cancel->load()) throw ECancelled();
}

// The REML deviance at varpar = (θ, σ).
long double Deviance(const TSums& sums, const TVarpar& v) {
    const std::vector<long double> theta(v.begin(), v.end() - 1);
    return DevianceAtSigma(sums, theta, v.back());
}

// f at v + a eᵢ + b eⱼ.
long double Shifted(const std::function<long double(const TVarpar&)>& f, TVarpar v, std::size_t i, long double a,
                    std::size_t j, long double b) {
    v[i] += a;
    v[j] += b;
    return f(v);
}

// The Hessian of f at v: second differences at steps h and h/2, combined by Richardson.
TMatrix Hessian(const std::function<long double(const TVarpar&)>& f, const TVarpar& v,
                const std::atomic<bool>* cancel) {
    const std::size_t n = v.size();
    const long double f0 = f(v);
    TMatrix h(n, n);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j <= i; ++j) {
            CheckCancel(cancel);
            long double d[2];
            for (int level = 0; level < 2; ++level) {
                const long double hi = Step(v[i]) / (1 << level), hj = Step(v[j]) / (1 << level);
                if (i == j) {
                    // (f(v + h) − 2 f(v) + f(v − h)) / h²
                    d[level] = (Shifted(f, v, i, hi, i, 0.0L) - 2.0L * f0 + Shifted(f, v, i, -hi, i, 0.0L)) / (hi * hi);
                } else {
                    // (f(++) − f(+−) − f(−+) + f(−−)) / (4 hᵢ hⱼ)
                    d[level] = (Shifted(f, v, i, hi, j, hj) - Shifted(f, v, i, hi, j, -hj) -
                                Shifted(f, v, i, -hi, j, hj) + Shifted(f, v, i, -hi, j, -hj)) /
                               (4.0L * hi * hj);
                }
            }
            h(i, j) = h(j, i) = (4.0L * d[1] - d[0]) / 3.0L;
        }
    return h;
}

// The covariance of β̂ at varpar = (θ, σ).
TMatrix CovarianceAt(const TSums& sums, const TVarpar& v) {
    const std::vector<long double> theta(v.begin(), v.end() - 1);
    const TEvaluation e = Evaluate(sums, theta);
    return CovarianceOfBeta(e, v.back());
}

// ∂ Vcov / ∂ vᵢ: central differences at h and h/2, combined by Richardson.
TMatrix CovarianceDerivative(const TSums& sums, const TVarpar& v, std::size_t i) {
    TMatrix d[2];
    for (int level = 0; level < 2; ++level) {
        const long double h = Step(v[i]) / (1 << level);
        TVarpar up = v, down = v;
        up[i] += h;
        down[i] -= h;
        d[level] = CovarianceAt(sums, up);
        const TMatrix below = CovarianceAt(sums, down);
        for (std::size_t k = 0; k < d[level].A.size(); ++k) d[level].A[k] = (d[level].A[k] - below.A[k]) / (2.0L * h);
    }
    for (std::size_t k = 0; k < d[0].A.size(); ++k) d[0].A[k] = (4.0L * d[1].A[k] - d[0].A[k]) / 3.0L;
    return d[0];
}

// 2 H⁺ over the eigenvalues of H above the tolerance.
TMatrix TwiceInverse(const TMatrix& h) {
    const TEigen eigen = SymmetricEigen(h);
    const std::size_t n = h.Rows;
    TMatrix a(n, n);
    for (std::size_t m = 0; m < n; ++m) {
        if (!(eigen.Values[m] > kHessianTolerance)) continue;
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j)
                a(i, j) += 2.0L * eigen.Vectors(i, m) * eigen.Vectors(j, m) / eigen.Values[m];
    }
    return a;
}

// The gradient of L V Lᵀ in the variance parameters.
std::vector<long double> VarianceGradient(const TSatterthwaite& s, const std::vector<long double>& l) {
    std::vector<long double> g;
    for (const TMatrix& j : s.Jacobian) g.push_back(QuadraticForm(l, j));
    return g;
}

// ν = 2 (L V Lᵀ)² / (gᵀ A g); none when the denominator is not positive.
std::optional<long double> Satterthwaite(const TSatterthwaite& s, const std::vector<long double>& l,
                                         long double variance) {
    const long double denominator = QuadraticForm(VarianceGradient(s, l), s.VarparCov);
    if (!(denominator > 0.0L) || !std::isfinite(denominator)) return std::nullopt;
    return 2.0L * variance * variance / denominator;
}

// lmerTest's get_Fstat_ddf: one ν as it is, equal νₘ their mean, else 2E/(E − q) with
// E = Σ νₘ/(νₘ − 2), and 2 when any νₘ ≤ 2.
long double FDenominatorDF(const std::vector<long double>& nu) {
    if (nu.size() == 1) return nu[0];
    bool equal = true;
    for (std::size_t m = 1; m < nu.size(); ++m) equal = equal && std::fabs(nu[m] - nu[m - 1]) < kEqualNuTolerance;
    if (equal) {
        long double sum = 0.0L;
        for (long double x : nu) sum += x;
        return sum / static_cast<long double>(nu.size());
    }
    long double e = 0.0L;
    for (long double x : nu) {
        if (x <= 2.0L) return 2.0L;
        e += x / (x - 2.0L);
    }
    return 2.0L * e / (e - static_cast<long double>(nu.size()));
}

}  // namespace

TSatterthwaite SatterthwaiteAt(const TSums& sums, const std::vector<long double>& theta, long double sigma,
                               const std::atomic<bool>* cancel) {
    TVarpar v = theta;
    v.push_back(sigma);
    TSatterthwaite s;
    const TEvaluation e = Evaluate(sums, theta);
    s.Beta = e.Beta;
    s.Vcov = CovarianceOfBeta(e, sigma);
    const auto deviance = [&sums](const TVarpar& x) { return Deviance(sums, x); };
    s.VarparCov = TwiceInverse(Hessian(deviance, v, cancel));
    for (std::size_t i = 0; i < v.size(); ++i) {
        CheckCancel(cancel);
        s.Jacobian.push_back(CovarianceDerivative(sums, v, i));
    }
    return s;
}

TContrast1 Contest1D(const TSatterthwaite& s, const std::vector<long double>& l) {
    TContrast1 c;
    for (std::size_t i = 0; i < l.size(); ++i) c.Estimate += l[i] * s.Beta[i];
    const long double variance = QuadraticForm(l, s.Vcov);
    c.StdError = std::sqrt(variance);
    c.DF = Satterthwaite(s, l, variance);
    return c;
}

std::optional<TContrastF> ContestMD(const TSatterthwaite& s, const std::vector<std::vector<long double>>& rows) {
    const std::size_t r = rows.size(), p = s.Beta.size();
    if (r == 0) return std::nullopt;
    TContrastF f;
    if (r == 1) {
        const TContrast1 c = Contest1D(s, rows[0]);
        f.F = (c.Estimate / c.StdError) * (c.Estimate / c.StdError);
        f.NumDF = 1;
        f.DenDF = c.DF;
        return f;
    }
    // L V Lᵀ = P D Pᵀ; the directions with d above eps · d₁.
    TMatrix vl(r, r);
    for (std::size_t a = 0; a < r; ++a)
        for (std::size_t b = 0; b < r; ++b)
            for (std::size_t i = 0; i < p; ++i)
                for (std::size_t j = 0; j < p; ++j) vl(a, b) += rows[a][i] * s.Vcov(i, j) * rows[b][j];
    const TEigen eigen = SymmetricEigen(vl);
    const long double tolerance = std::max(kContrastTolerance * eigen.Values[0], 0.0L);
    std::vector<std::vector<long double>> directions;
    for (std::size_t m = 0; m < r && eigen.Values[m] > tolerance; ++m) {
        std::vector<long double> ptl(p, 0.0L);
        for (std::size_t a = 0; a < r; ++a)
            for (std::size_t i = 0; i < p; ++i) ptl[i] += eigen.Vectors(a, m) * rows[a][i];
        directions.push_back(std::move(ptl));
    }
    if (directions.empty()) return std::nullopt;
    if (directions.size() == 1) return ContestMD(s, directions);
    // F = Σₘ (PᵀL β)ₘ² / dₘ / q
    std::vector<long double> nu;
    long double sum = 0.0L;
    for (std::size_t m = 0; m < directions.size(); ++m) {
        long double estimate = 0.0L;
        for (std::size_t i = 0; i < p; ++i) estimate += directions[m][i] * s.Beta[i];
        sum += estimate * estimate / eigen.Values[m];
        const std::optional<long double> n = Satterthwaite(s, directions[m], eigen.Values[m]);
        if (n) nu.push_back(*n);
    }
    f.NumDF = static_cast<int>(directions.size());
    f.F = sum / static_cast<long double>(f.NumDF);
    if (nu.size() == directions.size()) f.DenDF = FDenominatorDF(nu);
    return f;
}

}  // namespace Study::Mixed
