// The adaptive quadrature of the chi-square distribution function splits [0, x] (for one degree
// of freedom, [−√x, √x]) until every piece is narrower than 1, so its work grows with the
// statistic and has no fixed bound. The analysis can hand it only a bounded statistic, and at
// that bound the quadrature ends quickly and the p-value 1 − CDF stays at or above 0.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "analysis/UAnalysis.h"
#include "numerics/UPValChiSqr.h"

namespace {

// The largest statistic LogLik1 − LogLik0 of a data set: LogLik = −N·ln σ − SSE/(2σ²) with
// σ² = SSE/N, so LogLik = −N·ln σ − N/2. At most MaxData points; σ1 is at least
// √(smallest denormal / N) (a smaller positive SSE does not exist, SSE = 0 fails at ln 0);
// σ0 is at most the largest difference of two logarithms of extended values, 2·ln(1.19e4932).
long double LargestStatistic() {
    const long double n = UAnalysis::MaxData;
    const long double smallestSigma1 = std::sqrt(std::numeric_limits<long double>::denorm_min()) / std::sqrt(n);
    const long double largestSigma0 = 2.0L * std::log(std::numeric_limits<long double>::max());
    const long double logLik1 = -n * std::log(smallestSigma1) - n / 2.0L;
    const long double logLik0 = -n * std::log(largestSigma0) - n / 2.0L;
    return logLik1 - logLik0;
}

}  // namespace

TEST(ChiSquareQuadrature, EndsQuicklyAtTheLargestStatisticTheAnalysisCanGive) {
    const long double x = LargestStatistic();
    ASSERT_GT(x, 5.7e7L);  // 10000 · (ln(1/1.9e-2477) + ...) ≈ 5.72e7
    ASSERT_LT(x, 5.8e7L);
    const auto start = std::chrono::steady_clock::now();
    const long double cdf = UPValChiSqr::ChiSquareCDF(1, x);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 5.0);
    EXPECT_LE(cdf, 1.0L) << "the p-value 1 − CDF would be negative";
    EXPECT_GE(1.0L - cdf, 0.0L);
    EXPECT_NEAR(cdf, 1.0L, 1e-18L);
}
