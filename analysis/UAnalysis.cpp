#include "analysis/UAnalysis.h"

#include <algorithm>

#include "analysis/UReport.h"
#include "numerics/UMatCalc.h"
#include "numerics/UOptMultDim.h"
#include "numerics/UPValChiSqr.h"
#include "platform/CheckedMath.h"
#include "platform/ExtLog.h"
#include "platform/Parallel.h"

namespace UAnalysis {

using Platform::Div;
using Platform::Finite;
using Platform::Ln;
using UTypeDefMat::TMatrix;

TAnalysisState AnalysisState;

namespace {

TAnalysisState& S = AnalysisState;

// The offset that keeps k1, Beta1 and Stimulus − theta1 at least this far from zero.
constexpr long double kOffset = 1e-5L;

bool gPlain = false;
// True once model 1 has filled LogRating for the current data set: from then on ln Rating[i]
// is read from there instead of being taken again (the same value either way).
bool gLogRatingReady = false;

// Working arrays of one call of the objective or the gradient, per point: d_i = S_i − theta,
// ln d_i, and what the sums read (m_i and the terms of the second and third sums).
TPointArray gD, gLogD, gM, gTerm2, gTerm3;

// Below this many points one thread does all the work; above it the per-point work is split
// between two cores (the sums stay sequential, in data order).
constexpr int kMinimumToSplit = 512;

// A sum that left the extended range overflowed on the way (the logarithms of positive finite
// values are finite, so an infinity or a NaN can only come from an overflow).
long double CheckedSum(long double sum) {
    if (!std::isfinite(sum)) throw Platform::EOverflow();
    return sum;
}

// The smallest and the largest stimulus of the data set, known once model 1 has taken the
// logarithm of every stimulus.
long double gStimulusMin = 0.0L, gStimulusMax = 0.0L;

// Whether Stimulus[i] − theta is a positive finite number for every point. Rounding is
// monotone, so the smallest and the largest stimulus decide for all.
bool DifferencesValid(long double theta) { return gStimulusMin - theta > 0.0L && std::isfinite(gStimulusMax - theta); }

// gD[i] := Stimulus[i] − theta and gLogD[i] := ln gD[i] for i in (begin, end], the logarithms
// of the range taken together; every difference is positive and finite (DifferencesValid).
void LogDifferences(long double theta, int begin, int end) {
    for (int i = begin + 1; i <= end; ++i) gD[i] = S.Stimulus[i] - theta;
    Platform::ExtLogArray(&gD[begin + 1], &gLogD[begin + 1], static_cast<std::size_t>(end - begin));
}

long double ThresholdSSEPlain(long double k, long double Beta, long double theta) {
    long double sum = 0.0L;
    for (int i = 1; i <= S.NumData; ++i) {
        const long double a = Ln(S.Rating[i]);
        const long double b = Ln(k);
        const long double m = Ln(S.Stimulus[i] - theta) * Beta + b;
        sum = (a - m) * (a - m) + sum;
    }
    return CheckedSum(sum);
}

// The same sum with ln Rating[i] read from LogRating, ln k taken once, the logarithms of the
// differences taken together and the squared residuals formed in parallel; a difference that
// is not positive and finite goes the plain way, which raises its error at its point.
long double ThresholdSSEFast(long double k, long double Beta, long double theta) {
    if (!DifferencesValid(theta)) return ThresholdSSEPlain(k, Beta, theta);
    const long double b = Ln(k);
    long double sum = 0.0L;
    Platform::SplitWork(
        S.NumData, kMinimumToSplit,
        [&](int begin, int end) {
            LogDifferences(theta, begin, end);
            // Local copies stay in registers: the compiler cannot tell that the stores below
            // leave the captured values alone.
            const long double beta = Beta, lnK = b;
            for (int i = begin + 1; i <= end; ++i) {
                const long double a = S.LogRating[i];
                const long double m = gLogD[i] * beta + lnK;
                gTerm2[i] = (a - m) * (a - m);
            }
        },
        [&](int begin, int end) {
            for (int i = begin + 1; i <= end; ++i) sum = gTerm2[i] + sum;
        });
    return CheckedSum(sum);
}

void ThresholdGradientPlain(const TVector& z, TVector& g) {
    long double k1, Beta1, theta1;
    ZToParams(z, k1, Beta1, theta1);
    // s1 = Σ r_i, accumulated as (s1 + ln R_i) − m_i.
    long double s1 = 0.0L;
    for (int i = 1; i <= S.NumData; ++i) {
        const long double m = Ln(S.Stimulus[i] - theta1) * Beta1 + Ln(k1);
        s1 = (s1 + Ln(S.Rating[i])) - m;
    }
    // s2 = Σ ln(d_i)·r_i.
    long double s2 = 0.0L;
    for (int i = 1; i <= S.NumData; ++i) {
        const long double d = S.Stimulus[i] - theta1;
        const long double r = Ln(S.Rating[i]) - (Ln(d) * Beta1 + Ln(k1));
        s2 = Ln(d) * r + s2;
    }
    // s3 = Σ r_i / d_i.
    long double s3 = 0.0L;
    for (int i = 1; i <= S.NumData; ++i) {
        const long double d = S.Stimulus[i] - theta1;
        const long double r = Ln(S.Rating[i]) - (Ln(d) * Beta1 + Ln(k1));
        s3 = Div(r, d) + s3;
    }
    // ∂/∂z1 = −2 s1 / k1 · 2 z1;  ∂/∂z2 = −2 s2 · 2 z2;  ∂/∂z3 = 2 Beta1 s3 · (−2 z3).
    g[1] = Finite(Div(CheckedSum(s1) * (-2.0L), k1) * (z[1] * 2.0L));
    g[2] = Finite((CheckedSum(s2) * (-2.0L)) * (z[2] * 2.0L));
    g[3] = Finite((CheckedSum(s3) * (Beta1 * 2.0L)) * (z[3] * (-2.0L)));
}

// The same three sums: d_i, ln d_i, m_i, r_i and the terms of the second and third sums formed
// once per point, in parallel, then each sum accumulated in data order.
void ThresholdGradientFast(const TVector& z, TVector& g) {
    long double k1, Beta1, theta1;
    ZToParams(z, k1, Beta1, theta1);
    if (!DifferencesValid(theta1)) return ThresholdGradientPlain(z, g);
    const long double logK1 = Ln(k1);
    long double s1 = 0.0L, s2 = 0.0L, s3 = 0.0L;
    Platform::SplitWork(
        S.NumData, kMinimumToSplit,
        [&](int begin, int end) {
            LogDifferences(theta1, begin, end);
            const long double beta = Beta1, lnK = logK1;  // kept in registers, as above
            for (int i = begin + 1; i <= end; ++i) {
                gM[i] = gLogD[i] * beta + lnK;
                const long double r = S.LogRating[i] - gM[i];
                gTerm2[i] = gLogD[i] * r;
                gTerm3[i] = r / gD[i];  // d_i > 0
            }
        },
        [&](int begin, int end) {
            for (int i = begin + 1; i <= end; ++i) {
                s1 = (s1 + S.LogRating[i]) - gM[i];
                s2 = gTerm2[i] + s2;
                s3 = gTerm3[i] + s3;
            }
        });
    g[1] = Finite(Div(CheckedSum(s1) * (-2.0L), k1) * (z[1] * 2.0L));
    g[2] = Finite((CheckedSum(s2) * (-2.0L)) * (z[2] * 2.0L));
    g[3] = Finite((CheckedSum(s3) * (Beta1 * 2.0L)) * (z[3] * (-2.0L)));
}

bool UseFast() { return !gPlain && gLogRatingReady; }

// LogLik := ln(Sigma)·(−N) − SSE′ / (Sigma·Sigma·2), SSE′ being the sum taken again.
long double LogLikelihood(long double sigma, long double k, long double Beta, long double theta) {
    const long double first = Ln(sigma) * (-static_cast<long double>(S.NumData));
    const long double sseAgain = ThresholdSSE(k, Beta, theta);
    return Finite(first - Div(sseAgain, Finite(sigma * sigma * 2.0L)));
}

// Model 1: least squares of ln R on ln S through the inverted normal equations.
void FitPowerFunction() {
    const int n = S.NumData;
    for (int i = 1; i <= n; ++i) {
        S.LogRating[i] = Ln(S.Rating[i]);
        S.DesignRows[i][1] = 1.0L;
        S.DesignRows[i][2] = Ln(S.Stimulus[i]);
    }
    gStimulusMin = gStimulusMax = S.Stimulus[1];
    for (int i = 2; i <= n; ++i) {
        gStimulusMin = std::min(gStimulusMin, S.Stimulus[i]);
        gStimulusMax = std::max(gStimulusMax, S.Stimulus[i]);
    }
    gLogRatingReady = true;

    // A = XᵀX, each element a running sum in data order.
    TMatrix A;
    for (int i = 1; i <= 2; ++i)
        for (int j = i; j <= 2; ++j) {
            long double sum = 0.0L;
            for (int p = 1; p <= n; ++p) sum = sum + S.DesignRows[p][i] * S.DesignRows[p][j];
            A[i][j] = Finite(sum);
            if (j != i) A[j][i] = A[i][j];
        }

    TMatrix Ainv;
    int err = 0;
    UMatCalc::MatInverse(A, Ainv, 2, 1e-9L, err);
    if (err != 0) throw Platform::Exception("Mat-Inverse Error");

    // Coef = (XᵀX)⁻¹ Xᵀ y, one running sum per row: all points for j = 1, then for j = 2.
    for (int r = 1; r <= 2; ++r) {
        long double sum = 0.0L;
        for (int j = 1; j <= 2; ++j)
            for (int p = 1; p <= n; ++p) sum = sum + (Ainv[r][j] * S.DesignRows[p][j]) * S.LogRating[p];
        S.Coef[r] = Finite(sum);
    }

    S.EstK = Platform::Exp(S.Coef[1]);
    S.EstBeta = S.Coef[2];
    UReport::WriteBlankLine();
    UReport::WriteFixedLine("k    = ", S.EstK);
    UReport::WriteFixedLine("Beta = ", S.EstBeta);

    S.SSE0 = ThresholdSSE(S.EstK, S.EstBeta, 0.0L);
    S.Sigma0 = Platform::Sqrt(Div(S.SSE0, static_cast<long double>(n)));
    UReport::WriteFixedLine("Sigma = ", S.Sigma0);

    S.LogLik0 = LogLikelihood(S.Sigma0, S.EstK, S.EstBeta, 0.0L);
    S.AIC0 = Finite(S.LogLik0 * (-2.0L) + 4.0L);
    UReport::WriteGeneralLine("AIC = ", S.AIC0, 9, 2);
}

// Model 2 and the comparison of the two models.
void FitThresholdFunction() {
    S.MinStimulus = S.Stimulus[1];
    for (int i = 2; i <= S.NumData; ++i)
        if (!(S.Stimulus[i] >= S.MinStimulus)) S.MinStimulus = S.Stimulus[i];

    TVector z;
    ParamsToZ(S.EstK, S.EstBeta, 0.0L, z);
    S.ObjectiveCalls = 0;
    S.GradientCalls = 0;
    UOptMultDim::MinimizeCG(ThresholdObjective, ThresholdGradient, 3, z, 1e-7L, 1e-14L);

    ZToParams(z, S.EstK1, S.EstBeta1, S.EstTheta1);
    UReport::WriteBlankLine();
    UReport::WriteFixedLine("k1     = ", S.EstK1);
    UReport::WriteFixedLine("Beta1  = ", S.EstBeta1);
    UReport::WriteFixedLine("theta1 = ", S.EstTheta1);

    S.SSE1 = ThresholdSSE(S.EstK1, S.EstBeta1, S.EstTheta1);
    S.Sigma1 = Platform::Sqrt(Div(S.SSE1, static_cast<long double>(S.NumData)));
    UReport::WriteFixedLine("Sigma1 = ", S.Sigma1);

    S.LogLik1 = LogLikelihood(S.Sigma1, S.EstK1, S.EstBeta1, S.EstTheta1);
    S.AIC1 = Finite(S.LogLik1 * (-2.0L) + 6.0L);
    UReport::WriteGeneralLine("AIC1 = ", S.AIC1, 9, 2);

    // The plain difference of the log-likelihoods, as the reports have always shown it.
    S.ChiSquare = Finite(S.LogLik1 - S.LogLik0);
    UReport::WriteBlankLine();
    UReport::WriteGeneralLine("Chi-square = ", S.ChiSquare, 9, 2);

    S.PValue = 1.0L - UPValChiSqr::ChiSquareCDF(1, S.ChiSquare);
    UReport::WriteGeneralLine("p-value = ", S.PValue, 5, 4);
}

}  // namespace

void SetPlainArithmetic(bool plain) { gPlain = plain; }

void TimeInsideCalculation(const std::function<void()>& f) {
    gLogRatingReady = true;
    f();
    gLogRatingReady = false;
}
bool PlainArithmetic() { return gPlain; }

long double ThresholdSSE(long double k, long double Beta, long double theta) {
    return UseFast() ? ThresholdSSEFast(k, Beta, theta) : ThresholdSSEPlain(k, Beta, theta);
}

void ZToParams(const TVector& z, long double& k1, long double& Beta1, long double& theta1) {
    k1 = Finite(z[1] * z[1] + kOffset);
    Beta1 = Finite(z[2] * z[2] + kOffset);
    theta1 = Finite((S.MinStimulus - kOffset) - z[3] * z[3]);
}

void ParamsToZ(long double k, long double Beta, long double theta, TVector& z) {
    z[1] = Platform::Sqrt(k - kOffset);
    z[2] = Platform::Sqrt(Beta - kOffset);
    z[3] = Platform::Sqrt((S.MinStimulus - kOffset) - theta);
}

long double ThresholdObjective(TVector z, int /*n*/) {
    ++S.ObjectiveCalls;
    long double k1, Beta1, theta1;
    ZToParams(z, k1, Beta1, theta1);
    return ThresholdSSE(k1, Beta1, theta1);
}

void ThresholdGradient(TVector z, int /*n*/, TVector& g) {
    ++S.GradientCalls;
    if (UseFast())
        ThresholdGradientFast(z, g);
    else
        ThresholdGradientPlain(z, g);
}

void CalcEstimates() {
    // LogRating serves the objective and the gradient only while this calculation runs.
    struct TLogRatingScope {
        ~TLogRatingScope() { gLogRatingReady = false; }
    } scope;
    gLogRatingReady = false;
    FitPowerFunction();
    FitThresholdFunction();
}

}  // namespace UAnalysis
