// The statistics of the JSON output (analysis/UStatistics), each checked against a computation
// made apart from the program: high-precision values from mpmath (tests/analysis/
// statistics_reference.py) and closed forms evaluated here in a different way from the module
// (the regression's textbook formulas, model 2's Jacobian by central differences of the residuals
// with a 3 × 3 inverse by cofactors, r² as Sxy²/(Sxx·Syy)).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/AnalysisTestData.h"
#include "analysis/UAnalysis.h"
#include "analysis/UReport.h"
#include "analysis/UStatistics.h"
#include "numerics/UPValChiSqr.h"
#include "platform/Errors.h"
#include "support/TempDir.h"

using UAnalysis::AnalysisState;
using UStatistics::CalcStatistics;
using UStatistics::ChiSquare1UpperTail;
using UStatistics::TStatistics;

namespace {

// Values that depend only on model 1, or on the tail function: agreement to a few units of
// the extended real's last place.
constexpr long double kExtendedTol = 1e-17L;
// Values that depend on model 2's log-likelihood: the minimiser stops within its tolerances of
// the exact minimum, and the log-likelihood is flat there (second order).
constexpr long double kLikelihoodTol = 1e-13L;
// Model 2's standard errors at the returned point against those at the exact minimum.
constexpr long double kModel2ErrorTol = 1e-7L;
// The module's and this file's computation of the same formula at the same point.
constexpr long double kSameFormulaTol = 1e-14L;
// The central differences of the residuals: a step of about the cube root of the extended
// epsilon (1.1e-19) relative to each parameter balances the truncation error (of order step²)
// against the rounding error (of order epsilon / step). The cofactor inverse of the
// ill-conditioned JᵀJ (condition number about 10⁶) loses digits to cancellation on top: the
// standard errors agree to about 3e-12 on the six points; a wrong partial derivative moves them
// by far more than the bound.
constexpr long double kFiniteDifferenceStep = 5e-7L;
constexpr long double kFiniteDifferenceTol = 1e-10L;

long double Relative(long double got, long double want) { return std::fabs(got - want) / std::fabs(want); }

class Statistics : public ::testing::Test {
protected:
    // Runs the analysis on the data set, its report into a scratch file, and the statistics.
    TStatistics Analyse(const AnalysisTestData::DataSet& d) {
        AnalysisTestData::Load(d);
        EXPECT_EQ(AnalysisTestData::CalculateWithReport(dir_.File("report.txt")), "");
        return CalcStatistics(AnalysisState.Data, AnalysisState.Results);
    }
    TestSupport::TempDir dir_;
};

struct Reference {
    const char* name;
    UStatistics::TOptional TStatistics::*optional;
    long double value;  // mpmath, 50 digits: tests/analysis/statistics_reference.py
    long double tolerance;
};

// The six-point example (S = 10 .. 320, R = 2.0 .. 15.2). Model 2's values are taken at the
// exact minimum by the reference, at the minimiser's returned point by the program. The AICc
// count sigma (K = 3, 4) and the full log-likelihood: the script's values with 2 + N ln 2π and
// 2 + 24 / (N − 5) − 24 / (N − 4) added (mpmath), as R's AIC gives them (IntervalsTest).
const Reference kSixPoints[] = {
    {"LRStatistic", &TStatistics::LRStatistic, 8.115334950004174758987572L, kLikelihoodTol},
    {"LRPValue", &TStatistics::LRPValue, 0.004389236215560533604136907L, kLikelihoodTol},
    {"AICc0", &TStatistics::AICc0, -1.25273988195781116338880316313L, kExtendedTol * 10},
    {"AICc1", &TStatistics::AICc1, 20.6319251680380140776236268369L, kLikelihoodTol},
    {"RSquared0", &TStatistics::RSquared0, 0.9953290937908785533646327L, kExtendedTol},
    {"StdErrK", &TStatistics::StdErrK, 0.04001256541435743021943927L, kExtendedTol * 10},
    {"StdErrBeta", &TStatistics::StdErrBeta, 0.02054395608268155202833413L, kExtendedTol * 10},
    {"StdErrK1", &TStatistics::StdErrK1, 0.05730457536598790839341961L, kModel2ErrorTol},
    {"StdErrBeta1", &TStatistics::StdErrBeta1, 0.03650502919718184126265896L, kModel2ErrorTol},
    {"StdErrTheta1", &TStatistics::StdErrTheta1, 2.654071396448976904577739L, kModel2ErrorTol},
};

}  // namespace

TEST_F(Statistics, SixPointsAgreeWithTheHighPrecisionReference) {
    const TStatistics t = Analyse(AnalysisTestData::SixPoints());
    for (const auto& r : kSixPoints) {
        ASSERT_TRUE((t.*r.optional).has_value()) << r.name;
        const long double got = *(t.*r.optional);
        EXPECT_LE(Relative(got, r.value), r.tolerance) << r.name << " = " << static_cast<double>(got);
    }
    EXPECT_EQ(t.ObjectiveCalls, AnalysisState.Results.ObjectiveCalls);
    EXPECT_EQ(t.GradientCalls, AnalysisState.Results.GradientCalls);
    EXPECT_GT(t.ObjectiveCalls, 0);
    EXPECT_GT(t.GradientCalls, 0);
}

TEST_F(Statistics, LikelihoodRatioIsTwiceTheReportsChiSquareWithItsDirectTail) {
    const TStatistics t = Analyse(AnalysisTestData::SixPoints());
    ASSERT_TRUE(t.LRStatistic && t.LRPValue);
    EXPECT_EQ(*t.LRStatistic, 2.0L * AnalysisState.Results.ChiSquare);
    // The quadrature of the chi-square distribution function gives the same tail, to its
    // own accuracy.
    EXPECT_NEAR(*t.LRPValue, 1.0L - UPValChiSqr::ChiSquareCDF(1, *t.LRStatistic), 1e-12L);
}

TEST_F(Statistics, Model1ErrorsAndRSquaredMatchTheTextbookFormulas) {
    const auto d = AnalysisTestData::SixPoints();
    const TStatistics t = Analyse(d);
    // Simple regression of y = ln R on x = ln S: b = Sxy / Sxx, a = ȳ − b x̄,
    // Var(b) = s² / Sxx, Var(a) = s² (1/N + x̄² / Sxx), r² = Sxy² / (Sxx Syy).
    const int n = static_cast<int>(d.stimulus.size());
    long double xm = 0, ym = 0;
    for (int i = 0; i < n; ++i) {
        xm += std::log(d.stimulus[i]);
        ym += std::log(d.rating[i]);
    }
    xm /= n;
    ym /= n;
    long double sxx = 0, sxy = 0, syy = 0;
    for (int i = 0; i < n; ++i) {
        const long double dx = std::log(d.stimulus[i]) - xm, dy = std::log(d.rating[i]) - ym;
        sxx += dx * dx;
        sxy += dx * dy;
        syy += dy * dy;
    }
    const long double b = sxy / sxx, a = ym - b * xm;
    long double sse = 0;
    for (int i = 0; i < n; ++i) {
        const long double r = std::log(d.rating[i]) - a - b * std::log(d.stimulus[i]);
        sse += r * r;
    }
    const long double s2 = sse / (n - 2);
    EXPECT_LE(Relative(*t.StdErrBeta, std::sqrt(s2 / sxx)), kSameFormulaTol);
    EXPECT_LE(Relative(*t.StdErrK, std::exp(a) * std::sqrt(s2 * (1.0L / n + xm * xm / sxx))), kSameFormulaTol);
    EXPECT_LE(Relative(*t.RSquared0, sxy * sxy / (sxx * syy)), kSameFormulaTol);
}

TEST_F(Statistics, Model2ErrorsMatchFiniteDifferencesOfTheResidualsAndACofactorInverse) {
    const auto d = AnalysisTestData::SixPoints();
    const TStatistics t = Analyse(d);
    const auto& r = AnalysisState.Results;
    const long double p[3] = {r.EstK1, r.EstBeta1, r.EstTheta1};
    const int n = static_cast<int>(d.stimulus.size());
    // The log residual of point i at the parameters q = (k1, Beta1, theta1).
    const auto residual = [&](int i, const long double q[3]) {
        return std::log(d.rating[i]) - std::log(q[0]) - q[1] * std::log(d.stimulus[i] - q[2]);
    };
    // M = JᵀJ with J_ij = ∂r_i/∂p_j by central differences, (r_i(p + h e_j) − r_i(p − h e_j)) / 2h,
    // h a step of kFiniteDifferenceStep relative to the parameter.
    long double M[3][3] = {};
    long double sse = 0;
    for (int i = 0; i < n; ++i) {
        long double J[3];
        for (int j = 0; j < 3; ++j) {
            const long double h = kFiniteDifferenceStep * std::max(1.0L, std::fabs(p[j]));
            long double up[3] = {p[0], p[1], p[2]}, down[3] = {p[0], p[1], p[2]};
            up[j] += h;
            down[j] -= h;
            J[j] = (residual(i, up) - residual(i, down)) / (up[j] - down[j]);
        }
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) M[a][b] += J[a] * J[b];
        sse += residual(i, p) * residual(i, p);
    }
    // Diagonal of M⁻¹ = cofactor / determinant.
    const long double c00 = M[1][1] * M[2][2] - M[1][2] * M[2][1];
    const long double c11 = M[0][0] * M[2][2] - M[0][2] * M[2][0];
    const long double c22 = M[0][0] * M[1][1] - M[0][1] * M[1][0];
    const long double det = M[0][0] * c00 - M[0][1] * (M[1][0] * M[2][2] - M[1][2] * M[2][0]) +
                            M[0][2] * (M[1][0] * M[2][1] - M[1][1] * M[2][0]);
    const long double s2 = sse / (n - 3);
    EXPECT_LE(Relative(*t.StdErrK1, std::sqrt(s2 * c00 / det)), kFiniteDifferenceTol);
    EXPECT_LE(Relative(*t.StdErrBeta1, std::sqrt(s2 * c11 / det)), kFiniteDifferenceTol);
    EXPECT_LE(Relative(*t.StdErrTheta1, std::sqrt(s2 * c22 / det)), kFiniteDifferenceTol);
}

TEST_F(Statistics, EachStatisticHoldsOnlyWithItsResidualDegreesOfFreedomAndIdentifiedModel) {
    struct Case {
        const char* name;
        AnalysisTestData::DataSet data;
        bool identified;    // model 2: three distinct stimuli
        bool model1Errors;  // N ≥ 3: model 1's errors, intervals, r²
        bool tests;         // model 2 identified and N ≥ 4: its errors, LR, F
        bool aicc0, aicc1;  // N − K − 1 > 0 with K = 3, 4 (AICc1 only where the tests hold)
        const char* note;
    };
    const Case cases[] = {
        {"N = 2",
         {{10, 40}, {3, 6.5L}},
         false,
         false,
         false,
         false,
         false,
         "two distinct stimuli: model 2 not identified; no residual degree of freedom for model 1"},
        {"N = 3",
         {{1, 2, 4}, {1, 1.9L, 4.2L}},
         true,
         true,
         false,
         false,
         false,
         "no residual degree of freedom for model 2"},
        {"N = 4", {{1, 2, 4, 8}, {1, 1.9L, 4.2L, 7.7L}}, true, true, true, false, false, ""},
        {"N = 5", {{1, 2, 4, 8, 16}, {1, 2.2L, 3.9L, 8.3L, 15.8L}}, true, true, true, true, false, ""},
        {"N = 6", {{1, 2, 4, 8, 16, 32}, {1, 2.2L, 3.9L, 8.3L, 15.8L, 33.1L}}, true, true, true, true, true, ""},
        {"two distinct stimuli",
         {{10, 10, 10, 40, 40, 40}, {3, 3.3L, 2.8L, 6.5L, 6.1L, 7}},
         false,
         true,
         false,
         true,
         false,
         "two distinct stimuli: model 2 not identified"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TStatistics t = Analyse(c.data);
        EXPECT_EQ(t.Model2Identified, c.identified);
        EXPECT_EQ(t.Model2Tested, c.tests);
        EXPECT_EQ(t.Note, c.note);
        for (const auto* v :
             {&t.StdErrK, &t.StdErrBeta, &t.KLow95, &t.KHigh95, &t.BetaLow95, &t.BetaHigh95, &t.RSquared0})
            EXPECT_EQ(v->has_value(), c.model1Errors);
        for (const auto* v :
             {&t.StdErrK1, &t.StdErrBeta1, &t.StdErrTheta1, &t.LRStatistic, &t.LRPValue, &t.FStatistic, &t.FPValue})
            EXPECT_EQ(v->has_value(), c.tests);
        // A profile end may stay open where the tests hold; none is given where they do not.
        if (!c.tests) {
            for (const auto* v :
                 {&t.K1Low95, &t.K1High95, &t.Beta1Low95, &t.Beta1High95, &t.Theta1Low95, &t.Theta1High95})
                EXPECT_FALSE(v->has_value());
        }
        EXPECT_EQ(t.AICc0.has_value(), c.aicc0);
        EXPECT_EQ(t.AICc1.has_value(), c.aicc1);
        EXPECT_EQ(t.AkaikeWeight1.has_value(), c.aicc0 && c.aicc1);
        if (t.LRStatistic) {
            EXPECT_GE(*t.LRStatistic, 0.0L);
        }
        if (t.FStatistic) {
            EXPECT_GE(*t.FStatistic, 0.0L);
        }
    }
}

TEST(Reasons, AFailedAnalysisSaysWhyInWordsBeforeItsOwnMessage) {
    struct Case {
        const char* name;
        UAnalysis::TDataSet data;
        const char* message;  // the reason, then what the analysis raised
    };
    const Case cases[] = {
        {"one point", {{10}, {3}}, "too few points (Mat-Inverse Error)"},
        {"a rating of 0", {{1, 2, 4}, {1, 0, 4}}, "a rating not positive (Floating point division by zero)"},
        {"a negative stimulus", {{1, -2, 4}, {1, 2, 4}}, "a stimulus not positive (Invalid floating point operation)"},
        {"one stimulus", {{5, 5, 5}, {1, 2, 4}}, "fewer than two distinct stimuli (Mat-Inverse Error)"},
        {"constant ratings", {{1, 2, 4, 8, 16}, {5, 5, 5, 5, 5}}, "the ratings are all equal ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string message;
        try {
            UStatistics::ExplainingFailures(c.data, [&] { UAnalysis::Analyse(c.data); });
        } catch (const Platform::Exception& e) {
            message = e.what();
        }
        EXPECT_EQ(message.substr(0, std::string_view(c.message).size()), c.message);
        EXPECT_EQ(message.back(), ')');
    }
    // Errors that are not the analysis's own (a report file) pass as they are.
    const UAnalysis::TDataSet flat{{1, 2, 4}, {5, 5, 5}};
    EXPECT_EQ(UStatistics::UnfittableReason(flat), "the ratings are all equal");
    try {
        UStatistics::ExplainingFailures(flat, [] { throw Platform::EInOutError("cannot write r.txt"); });
        ADD_FAILURE() << "nothing raised";
    } catch (const Platform::EInOutError& e) {
        EXPECT_STREQ(e.what(), "cannot write r.txt");
    }
    EXPECT_EQ(UStatistics::UnfittableReason({{1, 2, 4}, {1, 2, 3}}), "");
}

TEST(ChiSquare1UpperTail, MatchesTheHighPrecisionTailIncludingFarOutValues) {
    struct Case {
        long double x, tail;  // tail = erfc(√(x/2)) by mpmath at 40 digits
    };
    const Case cases[] = {
        {1e-20L, 0.9999999999202115439197135L},
        {1.0L, 0.3173105078629141028295349L},
        {3.841458820694124032L, 0.05000000000000005744305811L},  // the 95 % point
        {100.0L, 1.523970604832105213194669e-23L},
        {1000.0L, 1.795832784800726194588602e-219L},
        // Beyond the double range: the extended real keeps it, where 1 − CDF would give 0.
        {20000.0L, 6.405961424921732039021339e-4346L},
    };
    for (const auto& c : cases) EXPECT_LE(Relative(ChiSquare1UpperTail(c.x), c.tail), 1e-16L) << c.x;
    EXPECT_EQ(ChiSquare1UpperTail(0.0L), 1.0L);
    EXPECT_EQ(ChiSquare1UpperTail(-3.0L), 1.0L);
}
