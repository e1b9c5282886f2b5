// MatInverse: the elimination rules, the tie rules, the three failure codes, and what the
// routine leaves alone.
#include <gtest/gtest.h>

#include "numerics/UMatCalc.h"

using UMatCalc::MatInverse;
using UTypeDefMat::MaxDim;
using UTypeDefMat::TMatrix;

namespace {

constexpr long double kRounding = 1e-17L;  // a few ulps of the extended format at magnitude 1

TMatrix Make2(long double a11, long double a12, long double a21, long double a22) {
    TMatrix m;
    m[1][1] = a11;
    m[1][2] = a12;
    m[2][1] = a21;
    m[2][2] = a22;
    return m;
}

// A matrix whose every element is distinct and non-zero, to see what is overwritten.
TMatrix Sentinel() {
    TMatrix m;
    for (int i = 1; i <= MaxDim; ++i)
        for (int j = 1; j <= MaxDim; ++j) m[i][j] = 1000.0L + i * 10 + j;
    return m;
}

struct InverseCase {
    const char* name;
    TMatrix a;
    int n;
    long double eps;
    int code;
    long double b[2][2];  // expected inverse when code is 0 (source: closed form)
    long double tolerance;
};

}  // namespace

TEST(MatInverse, TwoByTwoCasesGiveTheirCodeAndInverse) {
    const InverseCase cases[] = {
        {"symmetric", Make2(2, 1, 1, 3), 2, 1e-9L, 0, {{0.6L, -0.2L}, {-0.2L, 0.4L}}, kRounding},
        {"proportional rows", Make2(1, 2, 2, 4), 2, 1e-9L, 3, {}, 0},
        {"zero first column", Make2(0, 1, 0, 1), 2, 1e-9L, 2, {}, 0},
        {"ties keep the first column and the upper row",
         Make2(1, 1, 1, -1),
         2,
         1e-9L,
         0,
         {{0.5L, 0.5L}, {0.5L, -0.5L}},
         kRounding},
        {"row of zeros", Make2(1, 2, 0, 0), 2, 0.0L, 1, {}, 0},
        {"row at eps fails", Make2(1e-9L, 0, 0, 1), 2, 1e-9L, 1, {}, 0},
        {"tiny elements pass after equilibration",
         Make2(1e-11L, 2e-11L, 3e-11L, 4e-11L),
         2,
         1e-12L,
         0,
         {{-2e11L, 1e11L}, {1.5e11L, -0.5e11L}},
         1e11L * 1e-17L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMatrix b;
        int err = -1;
        MatInverse(c.a, b, c.n, c.eps, err);
        ASSERT_EQ(err, c.code);
        if (c.code != 0) continue;
        for (int i = 1; i <= 2; ++i)
            for (int j = 1; j <= 2; ++j) EXPECT_NEAR(b[i][j], c.b[i - 1][j - 1], c.tolerance);
    }
}

TEST(MatInverse, OneByOneInvertsOrFailsWithCodeOne) {
    TMatrix a;
    a[1][1] = 4.0L;
    TMatrix b;
    int err = -1;
    MatInverse(a, b, 1, 1e-9L, err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(b[1][1], 0.25L);

    a[1][1] = -1e-9L;  // magnitude equal to eps fails
    MatInverse(a, b, 1, 1e-9L, err);
    EXPECT_EQ(err, 1);
}

TEST(MatInverse, PivotEqualToThresholdPasses) {
    // After equilibration row 2 is (1, 1 + 1e-10): the second pivot is 1e-10 (to rounding),
    // which is not below the threshold; a smaller difference fails with code 3.
    TMatrix b;
    int err = -1;
    MatInverse(Make2(1, 1, 1, 1 + 2e-10L), b, 2, 1e-9L, err);
    EXPECT_EQ(err, 0);
    MatInverse(Make2(1, 1, 1, 1 + 0.5e-10L), b, 2, 1e-9L, err);
    EXPECT_EQ(err, 3);
}

TEST(MatInverse, CodeOneLeavesScaleFactorsOfEarlierRows) {
    TMatrix a = Make2(4, 2, 0, 0);
    TMatrix b = Sentinel();
    int err = -1;
    MatInverse(a, b, 2, 1e-9L, err);
    EXPECT_EQ(err, 1);
    EXPECT_EQ(b[1][1], 0.25L);
    EXPECT_EQ(b[1][2], 0.0L);
    EXPECT_EQ(b[2][1], 0.0L);
    EXPECT_EQ(b[2][2], 0.0L);
}

TEST(MatInverse, LeavesAAndTheRestOfBUntouched) {
    TMatrix a = Sentinel();
    a[1][1] = 2;
    a[1][2] = 1;
    a[2][1] = 1;
    a[2][2] = 3;
    const TMatrix aBefore = a;
    TMatrix b = Sentinel();
    int err = -1;
    MatInverse(a, b, 2, 1e-9L, err);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(a, aBefore);
    const TMatrix sentinel = Sentinel();
    for (int i = 1; i <= MaxDim; ++i)
        for (int j = 1; j <= MaxDim; ++j)
            if (i > 2 || j > 2) {
                EXPECT_EQ(b[i][j], sentinel[i][j]) << i << "," << j;
            }
}

TEST(MatInverse, InvertsALargerSystem) {
    // A 10x10 Hilbert-like but well-conditioned matrix: A = I + ones/20; A·B must be I.
    TMatrix a;
    for (int i = 1; i <= MaxDim; ++i)
        for (int j = 1; j <= MaxDim; ++j) a[i][j] = (i == j ? 1.0L : 0.0L) + 0.05L * (i + j) / 2;
    TMatrix b;
    int err = -1;
    MatInverse(a, b, MaxDim, 1e-9L, err);
    ASSERT_EQ(err, 0);
    for (int i = 1; i <= MaxDim; ++i)
        for (int j = 1; j <= MaxDim; ++j) {
            long double s = 0;
            for (int k = 1; k <= MaxDim; ++k) s += a[i][k] * b[k][j];
            EXPECT_NEAR(s, i == j ? 1.0L : 0.0L, 1e-16L);
        }
}
