// The one-dimensional searches of the profiles on functions whose minimum or zero is known in
// closed form: the secant descent on the derivative (the global fit's and the profile
// intervals'), Brent's minimisation, and the rising zero with and without a screening of signs;
// and how each search says it ended (converged, bracket lost, limit of steps, undefined start).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "analysis/ProfileSearch.h"

namespace {

using Profile::TSearchEnd;
using Profile::TSlopePoint;

constexpr long double kInfinity = std::numeric_limits<long double>::infinity();
// The descent stops where the bracket is narrower than kRelative · (|u| + 1); its point lies
// within that of the minimum (twice it, for the rounding of the last derivatives).
constexpr long double kRelative = 1e-12L;
constexpr int kMaxSteps = 100;

struct TDescentCase {
    std::string name;
    long double (*value)(long double);
    long double (*slope)(long double);
    long double lo, hi, start;
    long double minimum;  // where the smallest value on [lo, hi] lies
};

// A quartic around 1.3; a function left undefined above 2 with its minimum at 1.9 (the profile
// intervals' envelopes end where the room closes); a falling function whose smallest value is
// at the bracket's end; a minimum far from the start, at u = ln 7 (e^u − 7u).
const TDescentCase kDescents[] = {
    {"Quartic", [](long double u) { return (u - 1.3L) * (u - 1.3L) + 0.5L * std::pow(u - 1.3L, 4.0L); },
     [](long double u) { return 2.0L * (u - 1.3L) + 2.0L * std::pow(u - 1.3L, 3.0L); }, -1.0L, 3.0L, 0.0L, 1.3L},
    {"UndefinedBeyondTwo", [](long double u) { return u > 2.0L ? kInfinity : (u - 1.9L) * (u - 1.9L); },
     [](long double u) { return 2.0L * (u - 1.9L); }, 0.0L, 3.0L, 0.5L, 1.9L},
    {"FallingToTheEnd", [](long double u) { return -u; }, [](long double) { return -1.0L; }, 0.0L, 2.0L, 1.0L, 2.0L},
    {"ExponentialValley", [](long double u) { return std::exp(u) - 7.0L * u; },
     [](long double u) { return std::exp(u) - 7.0L; }, 0.0L, 4.0L, 3.5L, std::log(7.0L)},
};

TEST(ProfileSearch, SecantDescentFindsTheSmallestValueOfItsBracket) {
    for (const TDescentCase& c : kDescents) {
        SCOPED_TRACE(c.name);
        const auto evaluate = [&](long double u) { return TSlopePoint{u, c.value(u), c.slope(u)}; };
        long double lo = c.lo, hi = c.hi, curvature = 0.0L;
        const auto descent =
            Profile::SecantDescent(evaluate, lo, hi, evaluate(c.start), curvature, kRelative, kMaxSteps);
        EXPECT_EQ(descent.end, TSearchEnd::Converged);
        const TSlopePoint& best = descent.value;
        EXPECT_NEAR(static_cast<double>(best.U), static_cast<double>(c.minimum),
                    static_cast<double>(2.0L * kRelative * (std::fabs(c.minimum) + 1.0L)));
        EXPECT_LE(best.Value, c.value(c.start));
        EXPECT_LE(lo, best.U);
        EXPECT_GE(hi, best.U);
    }
}

TEST(ProfileSearch, BrentMinimumFindsTheSameMinima) {
    // Brent's method stops at a bracket of 1e-9 · (|u| + 1), where the values agree to rounding.
    constexpr long double kBrentTolerance = 1e-9L;
    for (const TDescentCase& c : kDescents) {
        SCOPED_TRACE(c.name);
        long double best = c.start;
        const auto minimum = Profile::BrentMinimum([&](long double u) { return c.value(u); }, c.lo, c.hi, best,
                                                   c.value(c.start), kBrentTolerance, 200);
        EXPECT_EQ(minimum.end, TSearchEnd::Converged);
        const long double value = minimum.value;
        EXPECT_NEAR(static_cast<double>(best), static_cast<double>(c.minimum),
                    static_cast<double>(4.0L * kBrentTolerance * (std::fabs(c.minimum) + 1.0L)));
        EXPECT_EQ(value, c.value(best));
    }
}

TEST(ProfileSearch, RisingZeroFindsTheCrossingOnEitherSideWithOrWithoutSigns) {
    const Profile::TRootSearch limits{1e-14L, 90, 200};
    struct TCase {
        std::string name;
        long double start, first, zero;
        bool screened;  // the sign told ahead where it is sure
    };
    // f(u) = (u − 2)² − 0.25 rises through 0 at 2.5 beyond 2 and at 1.5 below it.
    const TCase cases[] = {
        {"Upwards", 2.0L, 0.25L, 2.5L, false},
        {"Downwards", 2.0L, -0.25L, 1.5L, false},
        {"UpwardsScreened", 2.0L, 0.25L, 2.5L, true},
        {"DownwardsScreened", 2.0L, -0.25L, 1.5L, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        int computed = 0;
        const auto f = [&](long double u) {
            ++computed;
            return (u - 2.0L) * (u - 2.0L) - 0.25L;
        };
        // Sure below 0 within 0.4 of the start.
        const auto sign = [&](long double u) { return c.screened && std::fabs(u - 2.0L) < 0.4L ? -1 : 0; };
        const auto zero = Profile::RisingZero(
            f, sign, c.start, c.first, [](long double) { return false; }, limits);
        EXPECT_EQ(zero.end, TSearchEnd::Converged);
        ASSERT_TRUE(zero.value.has_value());
        EXPECT_NEAR(static_cast<double>(*zero.value), static_cast<double>(c.zero), 1e-13);
        EXPECT_GT(computed, 2);
    }
    // A function that never rises within the range has no zero.
    const auto never = Profile::RisingZero([](long double) { return -1.0L; }, [](long double) { return 0; }, 0.0L, 1.0L,
                                           [](long double u) { return u > 100.0L; }, limits);
    EXPECT_FALSE(never.value.has_value());
    EXPECT_EQ(never.end, TSearchEnd::BracketLost);
}

// The endings the profiles meet besides convergence: too few steps for the tolerance, a start
// without a value, a zero beyond the range or beyond the doubling steps. Each search returns its
// best so far where the steps run out.
TEST(ProfileSearch, EachSearchSaysHowItEnded) {
    const auto quartic = [](long double u) { return (u - 1.3L) * (u - 1.3L) + 0.5L * std::pow(u - 1.3L, 4.0L); };
    const auto quarticSlope = [](long double u) { return 2.0L * (u - 1.3L) + 2.0L * std::pow(u - 1.3L, 3.0L); };
    const auto evaluate = [&](long double u) { return TSlopePoint{u, quartic(u), quarticSlope(u)}; };
    struct TDescentEnd {
        std::string name;
        TSlopePoint start;
        int maxSteps;
        TSearchEnd end;
    };
    const TDescentEnd descents[] = {
        {"TwoStepsAreTooFew", evaluate(-0.9L), 2, TSearchEnd::StepLimit},
        {"AStationaryStartHasConverged", evaluate(1.3L), kMaxSteps, TSearchEnd::Converged},
        {"AStartWithoutValue", TSlopePoint{0.0L, kInfinity, 1.0L}, kMaxSteps, TSearchEnd::Undefined},
    };
    for (const TDescentEnd& c : descents) {
        SCOPED_TRACE(c.name);
        long double lo = -1.0L, hi = 3.0L, curvature = 0.0L;
        const auto descent = Profile::SecantDescent(evaluate, lo, hi, c.start, curvature, kRelative, c.maxSteps);
        EXPECT_EQ(descent.end, c.end);
        EXPECT_LE(descent.value.Value, c.start.Value);
        if (c.end == TSearchEnd::StepLimit) {
            EXPECT_LT(descent.value.Value, c.start.Value);
            EXPECT_GT(std::fabs(descent.value.U - 1.3L), kRelative * 2.3L);
        }
    }

    long double best = -0.9L;
    const auto brent = Profile::BrentMinimum(quartic, -1.0L, 3.0L, best, quartic(best), 1e-9L, 3);
    EXPECT_EQ(brent.end, TSearchEnd::StepLimit);
    EXPECT_EQ(brent.value, quartic(best));
    EXPECT_LT(brent.value, quartic(-0.9L));

    // f(u) = (u − 2)² − 0.25 from 2 upwards, in steps of 0.3 (2.3, then 2.6), rises through 0 at 2.5.
    const auto f = [](long double u) { return (u - 2.0L) * (u - 2.0L) - 0.25L; };
    const auto unknown = [](long double) { return 0; };
    struct TZeroEnd {
        std::string name;
        long double rangeEnd;
        Profile::TRootSearch limits;
        TSearchEnd end;
    };
    const TZeroEnd zeros[] = {
        {"TheRangeEndsBeforeTheZero", 2.4L, {1e-14L, 90, 200}, TSearchEnd::BracketLost},
        {"TheDoublingsEndBeforeTheZero", 100.0L, {1e-14L, 1, 200}, TSearchEnd::BracketLost},
        {"TheNarrowingsEndBeforeTheTolerance", 100.0L, {1e-14L, 90, 3}, TSearchEnd::StepLimit},
    };
    for (const TZeroEnd& c : zeros) {
        SCOPED_TRACE(c.name);
        const auto zero = Profile::RisingZero(
            f, unknown, 2.0L, 0.3L, [&](long double u) { return u > c.rangeEnd; }, c.limits);
        EXPECT_EQ(zero.end, c.end);
        EXPECT_EQ(zero.value.has_value(), c.end != TSearchEnd::BracketLost);
        // Cut short, the zero is the middle of the last bracket, around 2.5 but not at it.
        if (zero.value) {
            EXPECT_NEAR(static_cast<double>(*zero.value), 2.5, 0.1);
            EXPECT_NE(*zero.value, 2.5L);
        }
    }
}

}  // namespace
