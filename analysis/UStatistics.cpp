#include "analysis/UStatistics.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "analysis/ProfileIntervals.h"
#include "analysis/StudentT.h"
#include "analysis/UAnalysis.h"
#include "numerics/UMatCalc.h"
#include "platform/CheckedMath.h"
#include "platform/Errors.h"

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
// ln 2π, the constant of the normal log-likelihood that LogLik0 and LogLik1 leave out.
constexpr long double kLn2Pi = 1.837877066409345483560659472811235279722794947275566825634L;
// The parameters of each model's curve; AICc counts sigma besides them.
constexpr int kCurveParameters0 = 2, kCurveParameters1 = 3;
// The fewest points whose model-1 statistics hold (one residual degree of freedom).
constexpr int kModel1Points = kCurveParameters0 + 1;
// Model 2 holds with three distinct stimuli and one residual degree of freedom.
constexpr int kModel2Stimuli = 3, kModel2Points = kCurveParameters1 + 1;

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

    // The small-sample AIC of a model with `p` curve parameters and sigma (K = p + 1):
    // −2 (LogLik − (N/2) ln 2π) + 2K + 2K(K + 1) / (N − K − 1); undefined when N − K − 1 ≤ 0.
    TOptional SmallSampleAIC(long double logLik, int p) const {
        const int K = p + 1;
        const int denominator = NumData - K - 1;
        if (denominator <= 0) return std::nullopt;
        return Defined([&] {
            const long double aic = -2.0L * logLik + static_cast<long double>(NumData) * kLn2Pi + 2.0L * K;
            return Finite(aic + Div(static_cast<long double>(2 * K * (K + 1)), static_cast<long double>(denominator)));
        });
    }

    // 1 − SSE0 / Σ (ln R_i − mean ln R)²; undefined without a residual degree of freedom.
    TOptional RSquared() const {
        if (!LnR || NumData < kModel1Points) return std::nullopt;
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
    // N − 3 degrees of freedom. Undefined for N ≤ 3 or SSE1 = 0; a difference of the sums at
    // rounding level below 0 is 0.
    void FTest(TStatistics& t) const {
        const int dof = NumData - 3;
        if (dof <= 0 || !(R.SSE1 > 0.0L)) return;
        t.FStatistic =
            Defined([&] { return std::max(0.0L, Div(R.SSE0 - R.SSE1, Div(R.SSE1, static_cast<long double>(dof)))); });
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

// How many different values `values` holds.
int DistinctCount(std::vector<long double> values) {
    std::sort(values.begin(), values.end());
    return static_cast<int>(std::unique(values.begin(), values.end()) - values.begin());
}

// Whether each model's statistics hold for `data` and `results`, and the note that says why not.
void Identify(const UAnalysis::TDataSet& data, const UAnalysis::TResults& results, TStatistics& t) {
    const int n = static_cast<int>(data.Stimulus.size());
    t.DistinctStimuli = DistinctCount(data.Stimulus);
    t.Model2Identified = t.DistinctStimuli >= kModel2Stimuli;
    std::vector<std::string> why;
    if (!t.Model2Identified)
        why.push_back(
            (t.DistinctStimuli == 2 ? std::string("two distinct stimuli") : "fewer than three distinct stimuli") +
            ": model 2 not identified");
    if (n < kModel1Points) why.push_back("no residual degree of freedom for model 1");
    if (t.Model2Identified && n < kModel2Points) why.push_back("no residual degree of freedom for model 2");
    const bool exact = !(results.SSE1 > 0.0L);
    if (t.Model2Identified && n >= kModel2Points && exact) why.push_back("model 2 fits every point exactly");
    t.Model2Tested = t.Model2Identified && n >= kModel2Points && !exact;
    for (const std::string& w : why) t.Note += (t.Note.empty() ? "" : "; ") + w;
}

}  // namespace

std::string UnfittableReason(const UAnalysis::TDataSet& data) {
    const auto notPositive = [](long double x) { return !(x > 0.0L); };
    if (data.Stimulus.size() < 2) return "too few points";
    if (std::any_of(data.Rating.begin(), data.Rating.end(), notPositive)) return "a rating not positive";
    if (std::any_of(data.Stimulus.begin(), data.Stimulus.end(), notPositive)) return "a stimulus not positive";
    if (DistinctCount(data.Stimulus) < 2) return "fewer than two distinct stimuli";
    if (DistinctCount(data.Rating) < 2) return "the ratings are all equal";
    return {};
}

void ExplainingFailures(const UAnalysis::TDataSet& data, const std::function<void()>& analyse) {
    // The analysis's own faults: its arithmetic and model 1's singular matrix.
    const auto explained = [&](const char* message) -> Platform::Exception {
        const std::string reason = UnfittableReason(data);
        return Platform::Exception(reason.empty() ? std::string(message) : reason + " (" + message + ")");
    };
    try {
        analyse();
    } catch (const Platform::EMathError& e) {
        throw explained(e.what());
    } catch (const Platform::ESingularMatrix& e) {
        throw explained(e.what());
    }
}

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
    t.ObjectiveCalls = S.ObjectiveCalls;
    t.GradientCalls = S.GradientCalls;
    Identify(data, results, t);
    t.AICc0 = c.NumData >= kModel1Points ? c.SmallSampleAIC(S.LogLik0, kCurveParameters0) : std::nullopt;
    t.RSquared0 = c.RSquared();
    c.Model1Errors(t);
    if (!t.Model2Tested) return t;
    // 2 · (LogLik1 − LogLik0), the statistic the likelihood-ratio test refers to chi-square(1);
    // a difference at rounding level below 0 is 0.
    t.LRStatistic = std::max(0.0L, Finite(2.0L * (S.LogLik1 - S.LogLik0)));
    t.LRPValue = ChiSquare1UpperTail(*t.LRStatistic);
    t.AICc1 = c.SmallSampleAIC(S.LogLik1, kCurveParameters1);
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
    return t;
}

}  // namespace UStatistics
