// The extended exponential: known values rounded to nearest, agreement with the C library's
// exponential within an ulp, the ends of the range, and Platform::Exp's faults.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>

#include "platform/CheckedMath.h"
#include "platform/ExtExp.h"
#include "platform/ExtendedBits.h"

namespace {

using Platform::ExtExp;
using Platform::SameBits;

// Each expected value is e^x rounded to the nearest extended real, computed with mpmath at 300 bits
// (the argument is exact as written).
struct KnownCase {
    const char* name;
    long double x;
    long double expx;
};

const KnownCase kKnownCases[] = {
    {"e^0", 0.0L, 1.0L},
    {"e^-0", -0.0L, 1.0L},
    {"e^1", 1.0L, 0xadf85458a2bb4a9bp-62L},
    {"e^-1", -1.0L, 0xbc5ab1b16779be35p-65L},
    {"e^0.5", 0.5L, 0xd3094c70f034de4cp-63L},
    {"e^10", 10.0L, 0xac14ee7ca82afcf8p-49L},
    {"e^-50", -50.0L, 0xe92beaa3f041f6b9p-136L},
    {"e^(2^-40)", 0x1p-40L, 0x8000000000800000p-63L},
    {"e^-(2^-70)", -0x1p-70L, 1.0L},
    {"e^(ln 2 rounded)", 0xb17217f7d1cf79acp-64L, 2.0L},
    {"e^11356.5, near the largest value", 11356.5L, 0xfa13dba329dd768dp16320L},
    {"e^-11350, near the smallest normal", -11350.0L, 0xaa39336e6344eff5p-16438L},
    // Two intercepts of model 1 on which the C library's x87 exponential is an ulp off (on some
    // processors, or on all).
    {"exp(ln k) of examples/threshold.csv", -0xd71dbd37f9cc7168p-63L, 0xbebbc152f7ea1d45p-66L},
    {"exp(ln k) of before-after/gen-300.csv", -0x9ce1d77a0cf862c8p-65L, 0xbc700672892741afp-64L},
};

void PrintTo(const KnownCase& c, std::ostream* os) { *os << c.name; }

class ExtExpKnownValue : public ::testing::TestWithParam<KnownCase> {};

TEST_P(ExtExpKnownValue, IsTheNearestExtendedValue) {
    const KnownCase& c = GetParam();
    EXPECT_TRUE(SameBits(ExtExp(c.x), c.expx)) << c.name << ": got " << static_cast<double>(ExtExp(c.x));
}

INSTANTIATE_TEST_SUITE_P(Table, ExtExpKnownValue, ::testing::ValuesIn(kKnownCases));

TEST(ExtExp, AgreesWithTheCLibraryWithinAnUlp) {
    // Arguments of every size the analysis meets and the whole range, each step of the table of
    // 2^(j/64) among them.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> near(-60.0, 60.0), whole(-11350.0, 11356.0), small(-1.0, 1.0);
    for (int i = 0; i < 30000; ++i) {
        const long double x = i % 3 == 0   ? static_cast<long double>(near(rng))
                              : i % 3 == 1 ? static_cast<long double>(whole(rng))
                                           : std::ldexp(static_cast<long double>(small(rng)), -(i % 64));
        const long double ours = ExtExp(x), theirs = std::exp(x);
        ASSERT_TRUE(ours == theirs || std::nextafter(ours, theirs) == theirs) << static_cast<double>(x);
    }
}

TEST(ExtExp, OverflowsAndUnderflowsWhereTheExtendedRangeEnds) {
    // ln LDBL_MAX = 11356.5234062941439…: below it e^x is finite, above it infinite.
    EXPECT_TRUE(std::isfinite(ExtExp(11356.5234L)));
    EXPECT_EQ(ExtExp(11356.5235L), std::numeric_limits<long double>::infinity());
    EXPECT_EQ(ExtExp(1e4000L), std::numeric_limits<long double>::infinity());
    EXPECT_EQ(ExtExp(std::numeric_limits<long double>::infinity()), std::numeric_limits<long double>::infinity());
    // Denormal results shrink to the smallest denormal, then to 0.
    EXPECT_GT(ExtExp(-11370.0L), 0.0L);
    EXPECT_LT(ExtExp(-11370.0L), LDBL_MIN);
    EXPECT_EQ(ExtExp(-11399.0L), LDBL_TRUE_MIN);  // 0.82 of it
    EXPECT_EQ(ExtExp(-11400.0L), 0.0L);           // 0.30 of it
    EXPECT_EQ(ExtExp(-1e4000L), 0.0L);
    EXPECT_EQ(ExtExp(-std::numeric_limits<long double>::infinity()), 0.0L);
}

TEST(ExtExp, IsMonotoneAcrossTheStepsOfItsTable) {
    // x·64/ln 2 crosses a half-integer (a change of the table entry) every ln2/64; the values on
    // either side must keep their order.
    for (int k = -3000; k <= 3000; k += 7) {
        const long double mid = (k + 0.5L) * 0.0108304286548224150024L;
        long double x = mid;
        for (int i = 0; i < 8; ++i) x = std::nextafter(x, -1e9L);
        for (int i = 0; i < 16; ++i) {
            const long double next = std::nextafter(x, 1e9L);
            ASSERT_LE(ExtExp(x), ExtExp(next)) << static_cast<double>(x);
            x = next;
        }
    }
}

TEST(Exp, RaisesOverflowAndInvalidOperationAndLetsUnderflowPass) {
    EXPECT_THROW(Platform::Exp(12000.0L), Platform::EOverflow);
    EXPECT_THROW(Platform::Exp(std::numeric_limits<long double>::quiet_NaN()), Platform::EInvalidOp);
    EXPECT_EQ(Platform::Exp(-12000.0L), 0.0L);
    EXPECT_TRUE(SameBits(Platform::Exp(1.0L), 0xadf85458a2bb4a9bp-62L));
}

}  // namespace
