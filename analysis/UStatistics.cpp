#include "analysis/UStatistics.h"

#include <cmath>
#include <optional>
#include <vector>

#include "analysis/ProfileIntervals.h"
#include "analysis/StudentT.h"
#include "analysis/UAnalysis.h"
#include "numerics/UMatCalc.h"
#include "platform/CheckedMath.h"

namespace UStatistics {

using Platform::Div;
using Platform::Finite;
using Platform::Ln;
using Platform::Sqrt;
using UTypeDefMat::TMatrix;

namespace {

// The row test of MatInverse, as model 1 uses it.
constexpr long double kInverseEps = 1e-9L;
// The probability below the upper end of a two-sided 95 % interval.
constexpr long double kUpper95 = 0.975L;

// The value `compute` gives, or undefined when its arithmetic faults.
template <class F>
TOptional Defined(F compute) {
    try {
        return compute();
    } catch (const Platform::EMathError&) {
        return std::nullopt;
    }
}

// Ln of each value, or nothing where Ln raises an error for one of them.
std::optional<std::vector<long double>> Logs(const std::vector<long double>& v) {
    std::vector<long double> logs(v.size());
    try {
        Platform::LnArray(v.data(), logs.data(), v.size());
    } catch (const Platform::EMathError&) {
        return std::nullopt;
    }
    return logs;
}

// The statistics of one analysed data set.
struct TCalculation {
    const UAnalysis::TDataSet& D;
    const UAnalysis::TResults& R;
    const int NumData = static_cast<int>(D.Stimulus.size());
    // ln S and ln R of each point (nothing where one of them has no logarithm).
    const std::optional<std::vector<long double>> LnS = Logs(D.Stimulus), LnR = Logs(D.Rating);

    // Element j of the design row of point p (1-based): 1, then ln S_p.
    long double Design(int p, int j) const { return j == 1 ? 1.0L : (*LnS)[p - 1]; }

    // s² = SSE / (N − p); undefined when N ≤ p.
    TOptional ResidualVariance(long double sse, int p) const {
        const int dof = NumData - p;
        if (dof <= 0) return std::nullopt;
        return Defined([&] { return Div(sse, static_cast<long double>(dof)); });
    }

    // AIC + 2p(p + 1) / (N − p − 1); undefined when N − p − 1 ≤ 0.
    TOptional SmallSampleAIC(long double aic, int p) const {
        const int denominator = NumData - p - 1;
        if (denominator <= 0) return std::nullopt;
        return Defined([&] {
            return Finite(aic + Div(static_cast<long double>(2 * p * (p + 1)), static_cast<long double>(denominator)));
        });
    }

    // 1 − SSE0 / Σ (ln R_i − mean ln R)².
    TOptional RSquared() const {
        if (!LnR) return std::nullopt;
        return Defined([&]() -> long double {
            const int n = NumData;
            long double sum = 0.0L;
            for (int i = 1; i <= n; ++i) sum = Finite(sum + (*LnR)[i - 1]);
            const long double mean = Div(sum, static_cast<long double>(n));
            long double total = 0.0L;
            for (int i = 1; i <= n; ++i) {
                const long double d = (*LnR)[i - 1] - mean;
                total = Finite(total + d * d);
            }
            if (total == 0.0L) throw Platform::EZeroDivide();
            return 1.0L - Div(R.SSE0, total);
        });
    }

    // Model 1: Cov = s² (XᵀX)⁻¹ with X the design rows (1, ln S_i); SE(ln k) = √Cov11,
    // SE(k) = k · SE(ln k), SE(Beta) = √Cov22.
    void Model1Errors(TStatistics& t) const {
        const TOptional s2 = ResidualVariance(R.SSE0, 2);
        if (!s2 || !LnS) return;
        TMatrix A;
        try {
            for (int i = 1; i <= 2; ++i)
                for (int j = i; j <= 2; ++j) {
                    long double sum = 0.0L;
                    for (int p = 1; p <= NumData; ++p) sum = sum + Design(p, i) * Design(p, j);
                    A[i][j] = Finite(sum);
                    A[j][i] = A[i][j];
                }
        } catch (const Platform::EMathError&) {
            return;
        }
        TMatrix Ainv;
        int err = 0;
        UMatCalc::MatInverse(A, Ainv, 2, kInverseEps, err);
        if (err != 0) return;
        t.StdErrK = Defined([&] { return Finite(R.EstK * Sqrt(Finite(*s2 * Ainv[1][1]))); });
        t.StdErrBeta = Defined([&] { return Sqrt(Finite(*s2 * Ainv[2][2])); });
        // The exact 95 % intervals of the regression: ln k ± t·SE(ln k), Beta ± t·SE(Beta) with
        // t the 0.975 quantile of Student's t with N − 2 degrees of freedom; k = e^(ln k).
        const long double q = StudentT::Quantile(static_cast<long double>(NumData - 2), kUpper95);
        const TOptional seLnK = Defined([&] { return Sqrt(Finite(*s2 * Ainv[1][1])); });
        if (seLnK) {
            t.KLow95 = Defined([&] { return Platform::Exp(R.LnK - q * *seLnK); });
            t.KHigh95 = Defined([&] { return Platform::Exp(R.LnK + q * *seLnK); });
        }
        if (t.StdErrBeta) {
            t.BetaLow95 = R.EstBeta - q * *t.StdErrBeta;
            t.BetaHigh95 = R.EstBeta + q * *t.StdErrBeta;
        }
    }

    // The extra-sum-of-squares F test of the threshold, F = (SSE0 − SSE1) / (SSE1 / (N − 3)), with
    // its upper tail from F(1, N − 3): P(F > f) = P(|T| > √f) = 2·P(T ≤ −√f), T Student's t with
    // N − 3 degrees of freedom. Undefined for N ≤ 3 or SSE1 = 0.
    void FTest(TStatistics& t) const {
        const int dof = NumData - 3;
        if (dof <= 0 || !(R.SSE1 > 0.0L)) return;
        t.FStatistic = Defined([&] { return Div(R.SSE0 - R.SSE1, Div(R.SSE1, static_cast<long double>(dof))); });
        if (!t.FStatistic) return;
        t.FPValue =
            *t.FStatistic <= 0.0L ? 1.0L : 2.0L * StudentT::Cdf(static_cast<long double>(dof), -Sqrt(*t.FStatistic));
    }

    // Model 2: the log residual r_i = ln R_i − ln k1 − Beta1 · ln(S_i − theta1) has the partial
    // derivatives (−1/k1, −ln d_i, Beta1/d_i), d_i = S_i − theta1; Cov = s² (JᵀJ)⁻¹.
    // JᵀJ is scaled to a unit diagonal before the inversion, M = D C D with D = diag(√(JᵀJ)_jj),
    // so that the singularity test of MatInverse does not depend on the units of k1 and theta1;
    // then (JᵀJ)⁻¹_jj = (C⁻¹)_jj / D_j².
    void Model2Errors(TStatistics& t) const {
        const TOptional s2 = ResidualVariance(R.SSE1, 3);
        if (!s2) return;
        TMatrix M;
        long double scale[4] = {};
        try {
            const long double k1 = R.EstK1, Beta1 = R.EstBeta1, theta1 = R.EstTheta1;
            for (int a = 1; a <= 3; ++a)
                for (int b = 1; b <= 3; ++b) M[a][b] = 0.0L;
            for (int i = 1; i <= NumData; ++i) {
                const long double d = D.Stimulus[i - 1] - theta1;
                const long double J[4] = {0.0L, Div(-1.0L, k1), -Ln(d), Div(Beta1, d)};
                for (int a = 1; a <= 3; ++a)
                    for (int b = a; b <= 3; ++b) M[a][b] = Finite(M[a][b] + J[a] * J[b]);
            }
            for (int a = 1; a <= 3; ++a) {
                if (M[a][a] == 0.0L) return;  // a parameter the residuals do not depend on
                scale[a] = Sqrt(M[a][a]);
            }
            for (int a = 1; a <= 3; ++a)
                for (int b = a; b <= 3; ++b) {
                    M[a][b] = Div(Div(M[a][b], scale[a]), scale[b]);
                    M[b][a] = M[a][b];
                }
        } catch (const Platform::EMathError&) {
            return;
        }
        TMatrix Minv;
        int err = 0;
        UMatCalc::MatInverse(M, Minv, 3, kInverseEps, err);
        if (err != 0) return;
        const auto error = [&](int j) {
            return Defined([&] { return Div(Sqrt(Finite(*s2 * Minv[j][j])), scale[j]); });
        };
        t.StdErrK1 = error(1);
        t.StdErrBeta1 = error(2);
        t.StdErrTheta1 = error(3);
    }
};

}  // namespace

long double ChiSquare1UpperTail(long double x) {
    if (!(x > 0.0L)) return 1.0L;
    // P(χ²₁ > x) = P(|Z| > √x) = erfc(√(x/2)).
    return std::erfc(Sqrt(Finite(x) / 2.0L));
}

TStatistics CalcStatistics(const UAnalysis::TDataSet& data, const UAnalysis::TResults& results) {
    return CalcStatistics(data, results, UAnalysis::TOptions{});
}

TStatistics CalcStatistics(const UAnalysis::TDataSet& data, const UAnalysis::TResults& results,
                           const UAnalysis::TOptions& options) {
    const TCalculation c{data, results};
    const UAnalysis::TResults& S = results;
    TStatistics t;
    // 2 · (LogLik1 − LogLik0), the statistic the likelihood-ratio test refers to chi-square(1).
    t.LRStatistic = Finite(2.0L * (S.LogLik1 - S.LogLik0));
    t.LRPValue = ChiSquare1UpperTail(t.LRStatistic);
    t.AICc0 = c.SmallSampleAIC(S.AIC0, 2);
    t.AICc1 = c.SmallSampleAIC(S.AIC1, 3);
    t.RSquared0 = c.RSquared();
    c.Model1Errors(t);
    c.Model2Errors(t);
    c.FTest(t);
    // Akaike weights from AICc: w_i = e^(−Δ_i/2) / Σ e^(−Δ_j/2), Δ_i = AICc_i − the smaller.
    if (t.AICc0 && t.AICc1) {
        const long double smaller = std::min(*t.AICc0, *t.AICc1);
        const long double e0 = Platform::Exp(-(*t.AICc0 - smaller) / 2.0L),
                          e1 = Platform::Exp(-(*t.AICc1 - smaller) / 2.0L);
        t.AkaikeWeight0 = e0 / (e0 + e1);
        t.AkaikeWeight1 = e1 / (e0 + e1);
    }
    const Profile::TProfileIntervals profile = Profile::ProfileIntervals(data, results, options);
    t.K1Low95 = profile.K1Low95;
    t.K1High95 = profile.K1High95;
    t.Beta1Low95 = profile.Beta1Low95;
    t.Beta1High95 = profile.Beta1High95;
    t.Theta1Low95 = profile.Theta1Low95;
    t.Theta1High95 = profile.Theta1High95;
    t.ProfileImprovedSSE1 = profile.ImprovedSSE1;
    t.IntervalEndsAtBound = profile.IntervalEndsAtBound;
    t.ObjectiveCalls = S.ObjectiveCalls;
    t.GradientCalls = S.GradientCalls;
    return t;
}

}  // namespace UStatistics
