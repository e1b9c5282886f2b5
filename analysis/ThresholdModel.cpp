#include "analysis/ThresholdModel.h"

#include <algorithm>
#include <cmath>

#include "analysis/ProfileSums.h"
#include "platform/CheckedMath.h"
#include "platform/ExtLog.h"
#include "platform/ExtendedBits.h"

namespace UAnalysis {

using Platform::Div;
using Platform::Finite;
using Platform::Ln;

namespace {

// SSESide: the range of doubles it keeps to (differences, k and Beta), the error of one of its
// logarithms (relative to |ln d| + 1), the unit roundoff of doubles, and the factor by which its
// bound exceeds the error analysis below.
using Platform::kDoubleEpsilon;
using Platform::kQuickHigh;
using Platform::kQuickLogError;
using Platform::kQuickLow;
constexpr long double kBoundSafety = 4.0L;
// SSESide takes ln d and ln k from those at its reference parameters by the series of
// ln(1 + x) to x⁵/5 where every |x| stays below the profile's cut-off 2^-10 (what the series
// leaves out is below 2^-52·|x| ≤ 2^-62). Its test is on the exact shift and gap, while x is
// formed from their roundings to doubles; the margin of 0.999 keeps those x below 2^-10 too.
constexpr double kSeriesBelow = 0.999 * static_cast<double>(Profile::kSeriesBelow);

// ln(1 + x) by its series to x⁵/5.
inline double LogOnePlus(double x) { return x * (1.0 - x * (0.5 - x * (1.0 / 3.0 - x * (0.25 - x * 0.2)))); }

// Σ (a[i] − (x(i)·beta + c))² over i < n in doubles, in eight running sums (the order of the
// additions does not matter where this is used).
template <class X>
inline double Squares(const double* a, const X& x, double beta, double c, int n) {
    double q[8] = {};
    int i = 0;
    for (; i + 8 <= n; i += 8)
        for (int j = 0; j < 8; ++j) {
            const double r = a[i + j] - (x(i + j) * beta + c);
            q[j] += r * r;
        }
    for (; i < n; ++i) {
        const double r = a[i] - (x(i) * beta + c);
        q[0] += r * r;
    }
    return ((q[0] + q[1]) + (q[2] + q[3])) + ((q[4] + q[5]) + (q[6] + q[7]));
}

// Squares with x(i) = logX[i] + ln(1 + shift·perX[i]), or x(i) = logX[i] where perX is null.
double QuickSquares(const double* a, const double* logX, const double* perX, double shift, double beta, double c,
                    int n) {
    if (perX == nullptr)
        return Squares(
            a, [&](int i) { return logX[i]; }, beta, c, n);
    return Squares(
        a, [&](int i) { return logX[i] + LogOnePlus(shift * perX[i]); }, beta, c, n);
}

// A sum that left the extended range overflowed on the way (the logarithms of positive finite
// values are finite, so an infinity or a NaN can only come from an overflow).
long double CheckedSum(long double sum) {
    if (!std::isfinite(sum)) throw Platform::EOverflow();
    return sum;
}

// The gradient from its three sums: ∂/∂z1 = −2 s1 / k1 · 2 z1;  ∂/∂z2 = −2 s2 · 2 z2;
// ∂/∂z3 = 2 Beta1 s3 · (−2 z3).
void GradientFromSums(const TVector& z, long double k1, long double Beta1, long double s1, long double s2,
                      long double s3, TVector& g) {
    g[1] = Finite(Div(CheckedSum(s1) * (-2.0L), k1) * (z[1] * 2.0L));
    g[2] = Finite((CheckedSum(s2) * (-2.0L)) * (z[2] * 2.0L));
    g[3] = Finite((CheckedSum(s3) * (Beta1 * 2.0L)) * (z[3] * (-2.0L)));
}

}  // namespace

TThresholdModel::TThresholdModel(const long double* stimulus, const long double* rating, int n)
    : stimulus_(stimulus), rating_(rating), n_(std::max(n, 0)) {}

void TThresholdModel::UseLogRatings(const long double* logRating, const TOptions& options) {
    if (options.PlainArithmetic || n_ == 0) return;
    logRating_ = logRating;
    sideJudgement_ = options.SideJudgement;
    recentSums_ = options.RecentSums;
    rangeLow_ = rangeHigh_ = stimulus_[0];
    for (int i = 1; i < n_; ++i) {
        rangeLow_ = std::min(rangeLow_, stimulus_[i]);
        rangeHigh_ = std::max(rangeHigh_, stimulus_[i]);
    }
    offsetDouble_.clear();
    logRatingDouble_.clear();
    logRatingMax_ = 0.0;
    for (int i = 0; i < n_; ++i) {
        offsetDouble_.push_back(static_cast<double>(stimulus_[i] - rangeLow_));
        logRatingDouble_.push_back(static_cast<double>(logRating[i]));
        logRatingMax_ = std::max(logRatingMax_, std::fabs(logRatingDouble_.back()) * (1.0 + 1e-15));
        if (stimulus_[i] == rangeLow_) smallest_ = i;
        if (stimulus_[i] == rangeHigh_) largest_ = i;
    }
    offsetMax_ = rangeHigh_ - rangeLow_;
    const std::size_t width = 8;  // the widest block of QuickLogArray
    quickD_.assign((static_cast<std::size_t>(n_) + width) / width * width, 1.0);
    quickLogD_.assign(quickD_.size(), 0.0);
    quickPerD_.assign(quickD_.size(), 0.0);
    quickReference_ = quickPerDReady_ = false;
    for (auto* v : {&d_, &logD_}) v->assign(static_cast<std::size_t>(n_), 0.0L);
    recent_.fill({});
}

// Whether Stimulus[i] − theta is a positive finite number for every point. Rounding is
// monotone, so the smallest and the largest stimulus decide for all.
bool TThresholdModel::DifferencesValid(long double theta) const {
    return rangeLow_ - theta > 0.0L && std::isfinite(rangeHigh_ - theta);
}

// d[i] := Stimulus[i] − theta and logD[i] := ln d[i] for i in [begin, end), the logarithms
// taken together; every difference is positive and finite (DifferencesValid).
void TThresholdModel::LogDifferences(long double theta, int begin, int end) {
    long double* d = d_.data();
    const long double* stimulus = stimulus_;
    for (int i = begin; i < end; ++i) d[i] = stimulus[i] - theta;
    Platform::ExtLogArray(d + begin, logD_.data() + begin, static_cast<std::size_t>(end - begin));
}

long double TThresholdModel::SSE(long double k, long double Beta, long double theta) {
    if (logRating_ == nullptr) {
        ++sumsComputed_;
        return SSEPlain(k, Beta, theta);
    }
    const TParams params(k, Beta, theta);
    if (const long double* recent = RecentSSE(params)) return *recent;
    ++sumsComputed_;
    const long double sse = SSEFast(k, Beta, theta);
    if (!recentSums_) return sse;
    recent_[nextRecent_] = {params, sse};
    nextRecent_ = (nextRecent_ + 1) % recent_.size();
    return sse;
}

// In double precision, with d = (S − smallest S) + (smallest S − theta), each of the three
// roundings relative (the terms are positive), ln d and ln k from QuickLogArray, and Beta rounded
// to a double, each residual lies within
//   delta = QuickLogError·((max|ln d| + 1)·|Beta| + |ln k| + 1) + 8ε·(max|ln R| + max|ln d|·|Beta| + |ln k|)
// of the extended one (the logarithms' errors carried through Beta, then the roundings of the
// doubles and of the operations, each within ε of a term no larger than those). With Q = Σ r²
// in doubles, |Σ r_ext² − Q| ≤ 2·delta·Σ|r| + N·delta² ≤ 2·delta·√(N·Q) + N·delta², and the
// roundings of the squares and of both sums stay below 4·(N + 2)·ε·Q. The largest |ln d| is at
// the smallest or the largest difference (ln is monotone, QuickLogArray within an ulp of it).
// QuickLogError is about six times what an ulp and the roundings of d cost a logarithm; a
// logarithm from the reference's by the series adds the errors of x (a few ε·|x|, |x| < 2^-10)
// and of the series, well inside it.
int TThresholdModel::SSESide(long double k, long double Beta, long double theta, long double level) {
    if (logRating_ == nullptr || !sideJudgement_ || !DifferencesValid(theta)) return 0;
    if (const long double* recent = RecentSSE(TParams(k, Beta, theta)))
        return *recent > level ? 1 : *recent < level ? -1 : 0;
    const long double gap = rangeLow_ - theta;  // the smallest difference
    if (!(gap > kQuickLow && offsetMax_ + gap < kQuickHigh && k > kQuickLow && k < kQuickHigh &&
          std::fabs(Beta) < kQuickHigh))
        return 0;
    const double beta = static_cast<double>(Beta);
    double Q, lnK, maxLogD;
    double* logD = quickLogD_.data();
    const double *perD = quickPerD_.data(), *logRating = logRatingDouble_.data();
    // Near the reference parameters, ln d and ln k from theirs: ln(S − theta) = ln(S − theta_ref) +
    // ln(1 + (theta_ref − theta) / (S − theta_ref)), each x no larger than the one at the smallest
    // stimulus; ln k likewise.
    const long double shift = quickTheta_ - theta, shiftK = k - quickK_;
    if (quickReference_ && std::fabs(shift) < kSeriesBelow * quickGap_ && std::fabs(shiftK) < kSeriesBelow * quickK_) {
        // The reciprocals when the reference first serves (most references never do).
        if (!quickPerDReady_) {
            const double* d = quickD_.data();
            double* per = quickPerD_.data();
            for (int i = 0; i <= n_; ++i) per[i] = 1.0 / d[i];
            quickPerDReady_ = true;
        }
        const double x = static_cast<double>(shift);
        lnK = logD[n_] + LogOnePlus(static_cast<double>(shiftK) * perD[n_]);
        Q = QuickSquares(logRating, logD, perD, x, beta, lnK, n_);
        // |ln(1 + y)| ≤ |y| / (1 − |y|), and |y| is largest at the smallest difference.
        maxLogD = quickMaxLogD_ + std::fabs(x) * perD[smallest_] * 1.001;
    } else {
        // d for every point and k after them, in an array whose length the logarithms' blocks
        // fill (the rest holds ones); their logarithms become the reference.
        const double g = static_cast<double>(gap);
        double* d = quickD_.data();
        const double* offset = offsetDouble_.data();
        for (int i = 0; i < n_; ++i) d[i] = offset[i] + g;
        d[n_] = static_cast<double>(k);
        Platform::QuickLogArray(d, logD, quickD_.size());
        quickReference_ = true;
        quickPerDReady_ = false;
        quickTheta_ = theta;
        quickK_ = k;
        quickGap_ = gap;
        quickMaxLogD_ = std::max(std::fabs(logD[smallest_]), std::fabs(logD[largest_]));
        lnK = logD[n_];
        Q = QuickSquares(logRating, logD, nullptr, 0.0, beta, lnK, n_);
        maxLogD = quickMaxLogD_;
    }
    // The bound in doubles: its own roundings are far inside kBoundSafety.
    maxLogD = maxLogD * (1.0 + 1e-14) + 1e-15;
    const double N = n_, b = std::fabs(beta), a = std::fabs(lnK), e = static_cast<double>(kDoubleEpsilon);
    const double delta =
        static_cast<double>(kBoundSafety) * (static_cast<double>(kQuickLogError) * ((maxLogD + 1.0) * b + a + 1.0) +
                                             8.0 * e * (logRatingMax_ + maxLogD * b + a));
    // The error bound S·(2·delta·√(N·Q) + N·delta² + 4·(N + 2)·ε·Q), S = kBoundSafety, as a
    // part `fixed` and the square of the part with the root, so that no root is taken: a side is
    // told where |Q − level| − fixed is positive and its square exceeds that. Within these
    // limits the whole bound stays far below the range of doubles, and the extended sum, within
    // it of Q, far below the extended range's end.
    if (!(Q < 1e200 && delta < 1e20)) return 0;
    const double S = static_cast<double>(kBoundSafety);
    const double fixed = S * (N * delta * delta + 4.0 * (N + 2.0) * e * Q);
    const double rootSquared = 4.0 * S * S * delta * delta * N * Q;
    const long double above = (Q - level) - fixed, below = (level - Q) - fixed;
    if (above > 0.0L && above * above > rootSquared) return 1;
    if (below > 0.0L && below * below > rootSquared) return -1;
    return 0;
}

const long double* TThresholdModel::RecentSSE(const TParams& params) const {
    if (!recentSums_) return nullptr;
    for (const TRecentSSE& recent : recent_)
        if (recent.params == params) return &recent.sse;
    return nullptr;
}

TThresholdModel::TParams::TParams(long double k, long double Beta, long double theta) {
    std::uint64_t seTheta = 0, seK = 0, seBeta = 0;
    Platform::ToBits(theta, bits[0], seTheta);
    Platform::ToBits(k, bits[1], seK);
    Platform::ToBits(Beta, bits[2], seBeta);
    bits[3] = (seTheta << 32) | (seK << 16) | seBeta;
}

long double TThresholdModel::SSEPlain(long double k, long double Beta, long double theta) const {
    long double sum = 0.0L;
    for (int i = 0; i < n_; ++i) {
        const long double a = Ln(rating_[i]);
        const long double b = Ln(k);
        const long double m = Ln(stimulus_[i] - theta) * Beta + b;
        sum = (a - m) * (a - m) + sum;
    }
    return CheckedSum(sum);
}

// The same sum with ln Rating read from model 1, ln k taken once, the logarithms of the
// differences taken together; a difference that is not positive and finite goes the plain way,
// which raises its error at its point. One pass adds each square as it is formed.
long double TThresholdModel::SSEFast(long double k, long double Beta, long double theta) {
    if (!DifferencesValid(theta)) return SSEPlain(k, Beta, theta);
    LogDifferences(theta, 0, n_);
    return CheckedSum(AddSquares(Beta, Ln(k), 0, n_, 0.0L));
}

// sum plus the squared residuals of the points [begin, end), each added as it is formed, with
// ln d read from logD_. The sum is a local of its own, kept in a register.
long double TThresholdModel::AddSquares(long double Beta, long double lnK, int begin, int end, long double sum) const {
    const long double beta = Beta, b = lnK;
    const long double *logRating = logRating_, *logD = logD_.data();
    long double s = sum;
    for (int i = begin; i < end; ++i) {
        const long double a = logRating[i];
        const long double m = logD[i] * beta + b;
        s = (a - m) * (a - m) + s;
    }
    return s;
}

void TThresholdModel::ZToParams(const TVector& z, long double& k1, long double& Beta1, long double& theta1) const {
    k1 = Finite(z[1] * z[1] + kModel2Bound);
    Beta1 = Finite(z[2] * z[2] + kModel2Bound);
    theta1 = Finite((minStimulus_ - kModel2Bound) - z[3] * z[3]);
}

void TThresholdModel::ParamsToZ(long double k, long double Beta, long double theta, TVector& z) const {
    z[1] = Platform::Sqrt(k - kModel2Bound);
    z[2] = Platform::Sqrt(Beta - kModel2Bound);
    z[3] = Platform::Sqrt((minStimulus_ - kModel2Bound) - theta);
}

long double TThresholdModel::Objective(const TVector& z) {
    long double k1, Beta1, theta1;
    ZToParams(z, k1, Beta1, theta1);
    return SSE(k1, Beta1, theta1);
}

int TThresholdModel::ObjectiveSide(const TVector& z, long double level) {
    long double k1, Beta1, theta1;
    ZToParams(z, k1, Beta1, theta1);
    return SSESide(k1, Beta1, theta1, level);
}

void TThresholdModel::Gradient(const TVector& z, TVector& g) {
    if (logRating_ != nullptr)
        GradientFast(z, g);
    else
        GradientPlain(z, g);
}

void TThresholdModel::GradientPlain(const TVector& z, TVector& g) const {
    long double k1, Beta1, theta1;
    ZToParams(z, k1, Beta1, theta1);
    // s1 = Σ r_i, accumulated as (s1 + ln R_i) − m_i.
    long double s1 = 0.0L;
    for (int i = 0; i < n_; ++i) {
        const long double m = Ln(stimulus_[i] - theta1) * Beta1 + Ln(k1);
        s1 = (s1 + Ln(rating_[i])) - m;
    }
    // s2 = Σ ln(d_i)·r_i.
    long double s2 = 0.0L;
    for (int i = 0; i < n_; ++i) {
        const long double d = stimulus_[i] - theta1;
        const long double r = Ln(rating_[i]) - (Ln(d) * Beta1 + Ln(k1));
        s2 = Ln(d) * r + s2;
    }
    // s3 = Σ r_i / d_i.
    long double s3 = 0.0L;
    for (int i = 0; i < n_; ++i) {
        const long double d = stimulus_[i] - theta1;
        const long double r = Ln(rating_[i]) - (Ln(d) * Beta1 + Ln(k1));
        s3 = Div(r, d) + s3;
    }
    GradientFromSums(z, k1, Beta1, s1, s2, s3, g);
}

// The same three sums: d_i and ln d_i formed once per point, then each term added to its sum as
// it is formed, in one pass, as in SSEFast.
void TThresholdModel::GradientFast(const TVector& z, TVector& g) {
    long double k1, Beta1, theta1;
    ZToParams(z, k1, Beta1, theta1);
    if (!DifferencesValid(theta1)) return GradientPlain(z, g);
    long double s1 = 0.0L, s2 = 0.0L, s3 = 0.0L;
    LogDifferences(theta1, 0, n_);
    AddGradientTerms(Beta1, Ln(k1), 0, n_, s1, s2, s3);
    GradientFromSums(z, k1, Beta1, s1, s2, s3, g);
}

// The terms of the three sums of the points [begin, end) added to s1, s2 and s3 as they are
// formed, with d and ln d read from d_ and logD_, on locals of their own (kept in registers)
// until the end.
void TThresholdModel::AddGradientTerms(long double Beta1, long double lnK1, int begin, int end, long double& s1,
                                       long double& s2, long double& s3) const {
    const long double beta = Beta1, lnK = lnK1;
    const long double *logRating = logRating_, *logD = logD_.data(), *d = d_.data();
    long double t1 = s1, t2 = s2, t3 = s3;
    for (int i = begin; i < end; ++i) {
        const long double m = logD[i] * beta + lnK;
        const long double r = logRating[i] - m;
        t1 = (t1 + logRating[i]) - m;
        t2 = logD[i] * r + t2;
        t3 = r / d[i] + t3;  // d_i > 0
    }
    s1 = t1;
    s2 = t2;
    s3 = t3;
}

}  // namespace UAnalysis
