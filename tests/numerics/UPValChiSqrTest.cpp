// ChiSquareCDF and the quadrature beneath it: the listed edge cases, agreement with independent
// references over df = 1..10, and the acceptance rule and evaluation count of the adaptive steps.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numerics/UPValChiSqr.h"
#include "platform/Errors.h"
#include "platform/Fpu.h"

using namespace UPValChiSqr;

namespace {

constexpr long double kListed = 1e-12L;     // the tolerance the edge-case list gives
constexpr long double kReference = 1e-13L;  // relative agreement with the independent references
constexpr long double kRounding = 1e-17L;   // a few ulps of the extended format near 1
// Relative agreement for an odd df at x ≤ 1e-3: the quadrature accepts the pieces next to 0,
// whose integrals lie below its absolute floor (Tolerance), with their first 9-point value, and
// there the density t^(df/2 − 1) is no polynomial (a half-integer power), so those pieces keep
// only some seven digits; the probability then holds 7 to 13 digits (measured: 2e-10 to 5e-7).
// For an even df the density near 0 is a polynomial times e^(−t/2) and every digit holds.
constexpr long double kOddNearZero = 1e-6L;

const long double kSqrtPi = std::sqrt(3.14159265358979323846264338327950288L);

// An integrand probe: counts evaluations and remembers where it was asked.
struct Probe {
    int calls = 0;
    std::vector<long double> points;
};
Probe probe;

// |actual − expected| within `relative` of |expected|: small probabilities (2.6e-34 at df = 10)
// keep their significant digits, which an absolute tolerance would not check at all.
::testing::AssertionResult RelativelyClose(long double actual, long double expected, long double relative) {
    const long double difference = std::fabs(actual - expected);
    if (difference <= relative * std::fabs(expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << static_cast<double>(actual) << ", expected "
                                         << static_cast<double>(expected) << ", relative difference "
                                         << static_cast<double>(difference / std::fabs(expected));
}

long double CountingZero(long double t) {
    ++probe.calls;
    probe.points.push_back(t);
    return 0.0L;
}

long double CountingOne(long double t) {
    ++probe.calls;
    probe.points.push_back(t);
    return 1.0L;
}

long double constant = 0.0L;
long double CountingConstant(long double t) {
    ++probe.calls;
    probe.points.push_back(t);
    return constant;
}

long double Power16(long double t) { return std::pow(t, 16); }

}  // namespace

TEST(ChiSquareCDF, MeetsTheEdgeCaseList) {
    struct Case {
        int df;
        long double x;
        long double expected;
        const char* source;
    };
    const Case kCases[] = {
        {2, 2.0L, 0.632120558828558L, "1 - e^-1"},
        {1, 1.0L, 0.682689492137086L, "P(|N(0,1)| <= 1)"},
        {1, 3.841458820694124L, 0.95L, "95% point of chi-square(1)"},
        {3, 7.814727903251178L, 0.95L, "95% point of chi-square(3)"},
        {4, 9.487729036781154L, 0.95L, "95% point of chi-square(4)"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.source);
        EXPECT_TRUE(RelativelyClose(ChiSquareCDF(c.df, c.x), c.expected, kListed));
    }
}

TEST(ChiSquareCDF, IsZeroWhenXIsNotPositive) {
    const long double xs[] = {0.0L, -0.0L, -1e-30L, -1.0L, -250.0L, std::nanl("")};
    for (int df = -2; df <= 6; ++df)
        for (long double x : xs) EXPECT_EQ(ChiSquareCDF(df, x), 0.0L) << "df " << df;
}

TEST(ChiSquareCDF, TreatsDegreesOfFreedomBelowOneAsOne) {
    for (long double x : {0.25L, 1.0L, 3.841458820694124L, 30.0L}) {
        const long double one = ChiSquareCDF(1, x);
        EXPECT_EQ(ChiSquareCDF(0, x), one);
        EXPECT_EQ(ChiSquareCDF(-5, x), one);
    }
}

TEST(ChiSquareCDF, ReachesOneForLargeXWithinRounding) { EXPECT_NEAR(ChiSquareCDF(1, 100.0L), 1.0L, 1e-15L); }

TEST(ChiSquareCDF, KeepsTheDegreesOfFreedomOfTheLastCall) {
    ChiSquareCDF(7, 3.0L);
    EXPECT_EQ(ChiSquareDF, 7);
    ChiSquareCDF(-3, 0.0L);  // written before the test of x
    EXPECT_EQ(ChiSquareDF, -3);
}

#if defined(__x86_64__) || defined(__i386__)
TEST(ChiSquareCDF, SetsThePrecisionControlToExtended) {
    unsigned short saved = 0;
    __asm__ volatile("fnstcw %0" : "=m"(saved));
    const unsigned short toDouble = static_cast<unsigned short>((saved & ~0x0300u) | 0x0200u);
    __asm__ volatile("fldcw %0" : : "m"(toDouble));
    ASSERT_EQ(Platform::PrecisionControl(), 2);
    ChiSquareCDF(1, -1.0L);
    EXPECT_EQ(Platform::PrecisionControl(), 3);
    __asm__ volatile("fldcw %0" : : "m"(saved));
}
#endif

// df = 1: erf(sqrt(x/2)); df = 2: 1 - exp(-x/2). Both closed forms through the C library at
// extended precision.
TEST(ChiSquareCDF, AgreesWithClosedFormsForOneAndTwoDegreesOfFreedom) {
    for (long double x = 1e-6L; x <= 200.0L; x *= 1.7L) {
        EXPECT_TRUE(RelativelyClose(ChiSquareCDF(1, x), std::erf(std::sqrt(x / 2.0L)), kReference)) << "x " << x;
        EXPECT_TRUE(RelativelyClose(ChiSquareCDF(2, x), -std::expm1(-x / 2.0L), kReference)) << "x " << x;
    }
    EXPECT_TRUE(RelativelyClose(ChiSquareCDF(1, 200.0L), std::erf(10.0L), kReference));
    EXPECT_TRUE(RelativelyClose(ChiSquareCDF(2, 200.0L), -std::expm1(-100.0L), kReference));
}

// df = 1 reuses the kernel's value at −t for +t; the probability must keep the bits of the
// quadrature that evaluates every point, from a single rule (tiny x) to thousands of points,
// and where points underflow to 0 or come out denormal.
TEST(ChiSquareCDF, OneDegreeOfFreedomKeepsTheBitsOfTheFullQuadrature) {
    const auto full = [](long double x) {
        const auto normal = [](long double t) { return NormalKernel(t); };
        const long double r = std::sqrt(x);
        return AdaptiveIntegral(TIntegrandRef(normal), -r, r) / std::sqrt(2.0L * Pi);
    };
    std::vector<long double> xs = {1e-4000L,           1e-30L, 1e-6L, 0.01L, 0.5L, 1.0L,
                                   3.841458820694124L, 5.0L,   20.0L, 1e3L,  1e5L, 3e7L};
    for (long double x = 0.013L; x < 3000.0L; x *= 1.37L) xs.push_back(x);
    for (const long double x : xs) {
        const long double expected = full(x);
        EXPECT_EQ(ChiSquareProbability(1, x), expected) << "x " << x;
    }
}

// df = 3..10: the regularised lower incomplete gamma P(df/2, x/2), computed with mpmath at
// 40 significant digits (mpmath.gammainc(df/2, 0, x/2, regularized=True)), shown to 25. The
// difference between the decimal x and its extended value is far below the tolerance.
TEST(ChiSquareCDF, AgreesWithHighPrecisionValuesForThreeToTenDegreesOfFreedom) {
    struct Case {
        int df;
        long double x;
        long double expected;
    };
    const Case kCases[] = {
        {3, 1e-6L, 2.659614404791799529435006e-10L},
        {3, 1e-3L, 0.000008407919058046159060349589L},
        {3, 0.1L, 0.00816257626812352154619309L},
        {3, 0.5L, 0.08110858834532414063588468L},
        {3, 1L, 0.1987480430987991975748047L},
        {3, 2L, 0.4275932955291201660009524L},
        {3, 3.5L, 0.6792378791943609677845392L},
        {3, 5L, 0.8282028557032668649363933L},
        {3, 10L, 0.9814338645369567666968286L},
        {3, 20L, 0.9998302575644471735692041L},
        {3, 50L, 0.9999999999201082075504853L},
        {3, 100L, 0.9999999999999999999984458L},
        {3, 200L, 1.0L},
        {4, 1e-6L, 1.249999583333411458322917e-13L},
        {4, 1e-3L, 0.0000001249583411447917751643112L},
        {4, 0.1L, 0.001209104274250290454003414L},
        {4, 0.5L, 0.02649902116074391469353717L},
        {4, 1L, 0.0902040104310498645943007L},
        {4, 2L, 0.2642411176571153568089525L},
        {4, 3.5L, 0.5221216555112759016280275L},
        {4, 5L, 0.7127025048163542169066496L},
        {4, 10L, 0.9595723180054871974201837L},
        {4, 20L, 0.9995006007726126666331085L},
        {4, 50L, 0.9999999996389134595109355L},
        {4, 100L, 0.9999999999999999999901634L},
        {4, 200L, 1.0L},
        {5, 1e-6L, 5.31922850562766032808891e-17L},
        {5, 1e-3L, 1.681487718970627455554572e-9L},
        {5, 0.1L, 0.0001623166119226150140210179L},
        {5, 0.5L, 0.007876706767370407794741014L},
        {5, 1L, 0.03743422675270363104291791L},
        {5, 2L, 0.1508549639153903637741069L},
        {5, 3.5L, 0.3766123722504179653898222L},
        {5, 5L, 0.5841198130044920797163884L},
        {5, 10L, 0.9247647538534878212779231L},
        {5, 20L, 0.9987502694369686245881489L},
        {5, 50L, 0.9999999986142026632990407L},
        {5, 100L, 0.9999999999999999999471485L},
        {5, 200L, 1.0L},
        {6, 1e-6L, 2.083332552083489583311632e-20L},
        {6, 1e-3L, 2.082552239561634269389819e-11L},
        {6, 0.1L, 0.00002006749362439794263913258L},
        {6, 0.5L, 0.002161496689762512560875595L},
        {6, 1L, 0.01438767796697068664382576L},
        {6, 2L, 0.08030139707139419601119057L},
        {6, 3.5L, 0.2560303046027818013981792L},
        {6, 5L, 0.4561868841166704820018725L},
        {6, 10L, 0.8753479805169188587122331L},
        {6, 20L, 0.9972306042844884240563289L},
        {6, 50L, 0.999999995298931001709679L},
        {6, 100L, 0.9999999999999999997490696L},
        {6, 200L, 1.0L},
        {7, 1e-6L, 7.59889762394750963557704e-24L},
        {7, 1e-3L, 2.402049051897689757654148e-13L},
        {7, 0.1L, 0.000002311418798596883377576451L},
        {7, 0.5L, 0.0005535186095750345106266473L},
        {7, 1L, 0.005171463483484517736540551L},
        {7, 2L, 0.04015963126989844288336869L},
        {7, 3.5L, 0.1647745173896578637135203L},
        {7, 5L, 0.3400367703057172944963835L},
        {7, 10L, 0.8114265324865499304401123L},
        {7, 20L, 0.9944303169270544286639285L},
        {7, 50L, 0.9999999855551472207845946L},
        {7, 100L, 0.999999999999999998921202L},
        {7, 200L, 1.0L},
        {8, 1e-6L, 2.604165625000217013857887e-27L},
        {8, 1e-3L, 2.603125216982890295302533e-15L},
        {8, 0.1L, 0.0000002502139472997341163945541L},
        {8, 0.5L, 0.0001333696505140623831537979L},
        {8, 1L, 0.001751622556290823652079932L},
        {8, 2L, 0.01898815687615380907860328L},
        {8, 3.5L, 0.1008103499061602429307677L},
        {8, 5L, 0.2424238668669340362478916L},
        {8, 10L, 0.7349740847026382941989821L},
        {8, 20L, 0.9896639493240742821337303L},
        {8, 50L, 0.9999999591324105200325421L},
        {8, 100L, 0.9999999999999999957308408L},
        {8, 200L, 1.0L},
        {9, 1e-6L, 8.443219411593799736797645e-31L},
        {9, 1e-3L, 2.668889470644911129950178e-17L},
        {9, 0.1L, 2.563032539662436838443033e-8L},
        {9, 0.5L, 0.0000304337411610792760470497L},
        {9, 1L, 0.000562497302167501549915214L},
        {9, 2L, 0.008532393371186465486014915L},
        {9, 3.5L, 0.0588555899592778128753694L},
        {9, 5L, 0.1656917398065924479106657L},
        {9, 10L, 0.6495147876766386578146682L},
        {9, 20L, 0.9820875954701567260232985L},
        {9, 50L, 0.9999998922761797742528368L},
        {9, 100L, 0.9999999999999999842648237L},
        {9, 200L, 1.0L},
        {10, 1e-6L, 2.604165581597454737069266e-34L},
        {10, 1e-3L, 2.603081829703198521727465e-19L},
        {10, 0.1L, 2.497951336006509860328802e-9L},
        {10, 0.5L, 0.000006611710561034247046185516L},
        {10, 1L, 0.000172115629955840778111704L},
        {10, 2L, 0.003659846827343712345456456L},
        {10, 3.5L, 0.03290161972638831110127519L},
        {10, 5L, 0.1088219810858487576516535L},
        {10, 10L, 0.5595067149347875885574183L},
        {10, 20L, 0.9707473119230389273272339L},
        {10, 50L, 0.999999733091657509550436L},
        {10, 100L, 0.9999999999999999455029802L},
        {10, 200L, 1.0L},
    };
    for (const Case& c : kCases) {
        const long double relative = c.df % 2 == 1 && c.x <= 1e-3L ? kOddNearZero : kReference;
        EXPECT_TRUE(RelativelyClose(ChiSquareCDF(c.df, c.x), c.expected, relative)) << "df " << c.df << " x " << c.x;
    }
}

TEST(GammaHalfInt, GivesGammaAtIntegersAndHalfIntegers) {
    struct Case {
        long double v;
        long double expected;
        const char* source;
    };
    const Case kCases[] = {
        {0.5L, kSqrtPi, "Gamma(1/2) = sqrt(pi)"},
        {1.0L, 1.0L, "Gamma(1) = 1"},
        {1.5L, kSqrtPi / 2.0L, "Gamma(3/2) = sqrt(pi)/2"},
        {2.0L, 1.0L, "Gamma(2) = 1"},
        {2.5L, 0.75L * kSqrtPi, "Gamma(5/2) = 3 sqrt(pi)/4"},
        {3.0L, 2.0L, "Gamma(3) = 2"},
        {6.0L, 120.0L, "Gamma(6) = 5!"},
        {0.0L, kSqrtPi, "any v <= 0.75 ends at sqrt(pi)"},
        {0.75L, kSqrtPi, "0.75 is not above the threshold"},
        {1.25L, 1.0L, "1.25 is not above the threshold"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.source);
        EXPECT_NEAR(GammaHalfInt(c.v), c.expected, kRounding * c.expected);
    }
}

TEST(RealPower, IsExpOfExponentTimesLogOfBase) {
    EXPECT_NEAR(RealPower(2.0L, 10.0L), 1024.0L, 1024.0L * kRounding);
    EXPECT_NEAR(RealPower(9.0L, 0.5L), 3.0L, 3.0L * kRounding);
    EXPECT_EQ(RealPower(0.3L, 0.0L), 1.0L);                      // exp(0) exactly: the kernel for df = 2
    EXPECT_THROW(RealPower(0.0L, 1.0L), Platform::EZeroDivide);  // ln 0
    EXPECT_THROW(RealPower(-2.0L, 2.0L), Platform::EInvalidOp);  // ln of a negative number
}

// The rule is exact for polynomials up to degree 17: ∫₀¹ t^16 dt = 1/17. A wrong digit in a
// node or weight shows here; the weights sum to 2 (∫ of 1 over [−1, 1]).
TEST(GaussLegendre9, IntegratesDegreeSixteenExactlyAndEvaluatesOnlyInside) {
    EXPECT_NEAR(GaussLegendre9(Power16, 0.0L, 1.0L), 1.0L / 17.0L, kRounding / 17.0L);
    EXPECT_NEAR(GaussLegendre9(Power16, -1.0L, 1.0L), 2.0L / 17.0L, kRounding / 17.0L);
    probe = {};
    EXPECT_NEAR(GaussLegendre9(CountingOne, -1.0L, 1.0L), 2.0L, 2.0L * kRounding);
    ASSERT_EQ(probe.calls, 9);
    for (long double t : probe.points) {
        EXPECT_GT(t, -1.0L);
        EXPECT_LT(t, 1.0L);
    }
    EXPECT_EQ(probe.points[4], 0.0L);  // the middle node is the centre
}

// Each step costs 18 evaluations. The start estimate 0 passes only the absolute floor; an
// interval of width 1 or more is always split.
TEST(AdaptiveIntegral, CountsEvaluationsOfAZeroIntegrand) {
    struct Case {
        long double a, b;
        int evaluations;
        const char* why;
    };
    const Case kCases[] = {
        {0.0L, 0.999L, 18, "one step"},
        {-0.25L, 0.25L, 18, "one step"},
        {0.0L, 1.0L, 54, "width 1 is split once: 1 + 2 steps"},
        {0.0L, 2.0L, 126, "width 2: 1 + 2 + 4 steps"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        probe = {};
        EXPECT_EQ(AdaptiveIntegral(CountingZero, c.a, c.b), 0.0L);
        EXPECT_EQ(probe.calls, c.evaluations);
        for (long double t : probe.points) {
            EXPECT_GT(t, c.a);
            EXPECT_LT(t, c.b);
        }
    }
}

// The absolute floor is strict: |L + R| + |est| equal to 1e-14 splits the interval.
TEST(AdaptiveStep, AbsoluteFloorIsStrict) {
    probe = {};
    long double est = Tolerance;
    AdaptiveStep(est, CountingZero, 0.0L, 0.5L);
    EXPECT_EQ(probe.calls, 54);
    EXPECT_EQ(est, 0.0L);

    probe = {};
    est = std::nextafter(Tolerance, 0.0L);
    AdaptiveStep(est, CountingZero, 0.0L, 0.5L);
    EXPECT_EQ(probe.calls, 18);
    EXPECT_EQ(est, 0.0L);
}

// The relative test is strict: err equal to 1e-14 · |L + R| splits the interval. The constant
// integrand is chosen so that L + R = 0.5·c exactly and 1e-14 · (L + R) = 2^-40, so that an
// estimate with exactly that error exists.
TEST(AdaptiveStep, RelativeTestIsStrict) {
    constant = std::ldexp(1.0L, -40) / Tolerance / 0.5L;
    const long double L = GaussLegendre9(CountingConstant, 0.0L, 0.25L);
    const long double R = GaussLegendre9(CountingConstant, 0.25L, 0.5L);
    const long double limit = Tolerance * std::fabs(L + R);
    const long double atLimit = L + R + limit;
    ASSERT_EQ(std::fabs(atLimit - L - R), limit);
    const long double below = std::nextafter(atLimit, 0.0L);
    ASSERT_LT(std::fabs(below - L - R), limit);

    probe = {};
    long double est = atLimit;
    AdaptiveStep(est, CountingConstant, 0.0L, 0.5L);
    EXPECT_EQ(probe.calls, 54);  // split once; each half accepts its own 9-point value
    EXPECT_NEAR(est, 0.5L * constant, kRounding * constant);

    probe = {};
    est = below;
    AdaptiveStep(est, CountingConstant, 0.0L, 0.5L);
    EXPECT_EQ(probe.calls, 18);
    EXPECT_EQ(est, L + R);
}

// For odd df the pieces next to 0 end only by the absolute floor, some 35 levels down; the
// reference table above covers the values, this checks the depth is really reached.
TEST(ChiSquareCDF, RefinesNextToZeroForOddDegreesOfFreedom) {
    ChiSquareDF = 3;
    probe = {};
    // The smallest point the kernel is asked for lies far below 2^-30 of the interval.
    struct Smallest {
        static long double Kernel(long double t) {
            probe.points.push_back(t);
            return ChiSquareKernel(t);
        }
    };
    AdaptiveIntegral(Smallest::Kernel, 0.0L, 0.5L);
    long double smallest = 1.0L;
    for (long double t : probe.points) smallest = std::fmin(smallest, t);
    EXPECT_LT(smallest, std::ldexp(0.5L, -30));
}

// From df = 3212 on, Γ(df/2)·2^(df/2) leaves the extended range: an overflow error, never an
// infinity or a silent 0.
TEST(ChiSquareCDF, NormalisingConstantBeyondTheExtendedRangeIsAnOverflow) {
    EXPECT_NO_THROW(ChiSquareCDF(3200, 10.0L));
    try {
        ChiSquareCDF(3212, 10.0L);
        ADD_FAILURE() << "no error";
    } catch (const Platform::EOverflow& e) {
        EXPECT_STREQ(e.what(), "Floating point overflow");
    }
}
