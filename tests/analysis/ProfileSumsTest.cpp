// The inner fit's sums over theta1 (TProfileSums): at each theta1 = MinStimulus − e^u they are
// the centred sums of their definition, their slopes are their derivatives over u, wherever the
// logarithms come from (the logarithm near the stimuli, the series far below, the long-array
// logarithm and several blocks in a large set), and they are undefined where a difference
// leaves the extended range.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "analysis/ProfileSums.h"

namespace {

using Profile::TProfileSums;
using Profile::TSumsAt;

// The points of a case: offsets S − MinStimulus (the first 0) and ratings' logarithms less their
// mean, spread so that the fit has a slope.
struct TPoints {
    std::vector<long double> offset, yc;
};
TPoints Points(int n) {
    TPoints p;
    long double sum = 0.0L;
    for (int i = 0; i < n; ++i) {
        p.offset.push_back(0.37L * i + 0.01L * (i % 7) * i);
        p.yc.push_back(0.5L * std::log1p(p.offset.back()) + 0.03L * ((i * 5) % 11));
        sum += p.yc.back();
    }
    for (long double& y : p.yc) y -= sum / n;
    return p;
}

struct TCase {
    std::string name;
    int n;
    long double u;
    bool series;  // whether every z = offset / e^u lies below 2^-10
};
// Near the stimuli, far below them (e^u beyond 1024 times the largest offset, 9.07 · 1024 for
// 12 points), and a large set of several blocks (the long-array logarithm).
const TCase kCases[] = {
    {"NearTheStimuli", 12, -1.5L, false},
    {"FarBelow", 12, 12.0L, true},
    {"LargeSetInBlocks", 700, 2.0L, false},
};

// Σ(x − x̄)², Σ(x − x̄)(y − ȳ) and x̄ formed point by point in two passes from the C library's
// logarithm: the definition, against which the blocks' sums about c agree to rounding.
TEST(ProfileSums, TheSumsAreThoseOfTheirDefinitionWhereverTheLogarithmsComeFrom) {
    for (const TCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const TPoints p = Points(c.n);
        TProfileSums<long double> sums(p.offset, p.yc);
        const long double gap = std::exp(c.u);
        EXPECT_EQ(Profile::SeriesServes(sums.LargestOffset(), gap), c.series);
        const TSumsAt at = sums.At(c.u, gap, false);
        ASSERT_TRUE(at.defined);
        long double mean = 0.0L;
        std::vector<long double> x;
        for (const long double o : p.offset) x.push_back(std::log(o + gap));
        for (const long double v : x) mean += v / c.n;
        long double cxx = 0.0L, cxy = 0.0L;
        for (int i = 0; i < c.n; ++i) {
            cxx += (x[i] - mean) * (x[i] - mean);
            cxy += (x[i] - mean) * p.yc[i];
        }
        // Far below, the definition's own x share most of their digits: its sums are good to
        // about 1e-19 · |x| / spread of x (1e-13 here), the series' to the extended precision.
        const long double tolerance = c.series ? 1e-12L : 1e-15L;
        EXPECT_LE(std::fabs(at.sums.xbar - mean), 1e-17L * std::fabs(mean));
        EXPECT_LE(std::fabs(at.sums.cxx / cxx - 1.0L), tolerance);
        EXPECT_LE(std::fabs(at.sums.cxy / cxy - 1.0L), tolerance);
    }
}

// The slopes that come with the sums are the derivatives of the sums over u (central
// differences of step 1e-6, whose error is of the order of the step squared).
TEST(ProfileSums, TheSlopesAreTheDerivativesOfTheSums) {
    constexpr long double kStep = 1e-6L, kTolerance = 1e-8L;
    for (const TCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const TPoints p = Points(c.n);
        TProfileSums<long double> sums(p.offset, p.yc);
        const auto at = [&](long double u) { return sums.At(u, std::exp(u), true); };
        const TSumsAt here = at(c.u);
        const TSumsAt above = at(c.u + kStep), below = at(c.u - kStep);
        ASSERT_TRUE(here.defined && above.defined && below.defined);
        const auto difference = [](long double upper, long double lower) { return (upper - lower) / (2.0L * kStep); };
        EXPECT_LE(std::fabs(here.slopes.xbar - difference(above.sums.xbar, below.sums.xbar)), kTolerance);
        EXPECT_LE(std::fabs(here.slopes.cxx / difference(above.sums.cxx, below.sums.cxx) - 1.0L), kTolerance);
        EXPECT_LE(std::fabs(here.slopes.cxy / difference(above.sums.cxy, below.sums.cxy) - 1.0L), kTolerance);
    }
}

// No sums where a difference is not a positive finite number: a gap of 0, or one whose sum with
// the largest offset overflows.
TEST(ProfileSums, BeyondTheExtendedRangeTheSumsAreUndefined) {
    const TPoints p = Points(12);
    TProfileSums<long double> sums(p.offset, p.yc);
    const long double largest = std::numeric_limits<long double>::max();
    EXPECT_FALSE(sums.At(-20000.0L, 0.0L, true).defined);
    EXPECT_FALSE(sums.At(11356.0L, largest, true).defined);
    EXPECT_TRUE(sums.At(0.0L, 1.0L, true).defined);
}

}  // namespace
