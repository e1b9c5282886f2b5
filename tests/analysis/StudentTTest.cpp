// The Student t distribution function and its quantile (the study's confidence intervals rest
// on them) against R's qt and pt. The tables were printed by
//   /usr/bin/python3 tests/study/study_reference.py
// which calls Rscript (R's values are doubles, 17 digits).
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "analysis/StudentT.h"

namespace {

// R's values are doubles: a relative agreement of a few units in their last place.
constexpr long double kQuantileTolerance = 5e-14L;
// Both bounds are relative: the tests multiply them by the expected value, so a p of 0.5 is held
// to 2.5e-15 here.
constexpr long double kCdfTolerance = 5e-15L;

// p is the double R was given (0.999999 as a double is not 0.999999L, and the tail 1 − p
// differs between the two in the tenth digit).
struct QuantileCase {
    // Degrees of freedom need not be whole: the table has rows at 0.5 and 2.5 too.
    long double df;
    double p;
    // This is also the scale of the allowed error, so a row with t = 0 (p = 0.5) would allow none.
    // The table has no such row; the domain test below checks that point by equality.
    long double t;
};
// {df, p, qt(p, df)}. Left out: qt(0.999999, 0.5) = 102849115631.43192, whose upper tail by R's
// own pt is 1.0000000000009825e-06 where 1 − p = 1.0000000000287557e-06 (our quantile gives the
// tail to 19 digits; the inversion test below checks that).
constexpr QuantileCase kQuantiles[] = {
    {1.0L, 0.975, 12.706204736174694L},      {1.0L, 0.995, 63.656741162871526L},
    {1.0L, 0.9, 3.0776835371752544L},        {1.0L, 0.6, 0.32491969623290634L},
    {1.0L, 0.025, -12.706204736174707L},     {1.0L, 0.999999, 318309.88617359026L},
    {1.0L, 1e-10, -3183098861.8379064L},     {2.0L, 0.975, 4.302652729749462L},
    {2.0L, 0.995, 9.92484320091829L},        {2.0L, 0.9, 1.885618083164127L},
    {2.0L, 0.6, 0.28867513459481314L},       {2.0L, 0.025, -4.302652729749464L},
    {2.0L, 0.999999, 707.1057205157671L},    {2.0L, 1e-10, -70710.67810804815L},
    {3.0L, 0.975, 3.1824463052837078L},      {3.0L, 0.995, 5.840909309733354L},
    {3.0L, 0.9, 1.637744353696209L},         {3.0L, 0.6, 0.27667066233268983L},
    {3.0L, 0.025, -3.182446305283709L},      {3.0L, 0.999999, 103.29946777942895L},
    {3.0L, 1e-10, -2225.7692846830946L},     {4.0L, 0.975, 2.7764451051977934L},
    {4.0L, 0.995, 4.604094871349992L},       {4.0L, 0.9, 1.533206274058943L},
    {4.0L, 0.6, 0.27072229470759746L},       {4.0L, 0.025, -2.7764451051977943L},
    {4.0L, 0.999999, 41.577854150151516L},   {4.0L, 1e-10, -416.17514032960423L},
    {5.0L, 0.975, 2.5705818356363137L},      {5.0L, 0.995, 4.032142983555229L},
    {5.0L, 0.9, 1.4758840488244804L},        {5.0L, 0.6, 0.2671808657041452L},
    {5.0L, 0.025, -2.570581835636315L},      {5.0L, 0.999999, 24.771029720372496L},
    {5.0L, 1e-10, -156.82559270889428L},     {7.0L, 0.975, 2.3646242515927844L},
    {7.0L, 0.995, 3.4994832973504932L},      {7.0L, 0.9, 1.4149239276505086L},
    {7.0L, 0.6, 0.2631668613520228L},        {7.0L, 0.025, -2.3646242515927844L},
    {7.0L, 0.999999, 14.241469651921152L},   {7.0L, 1e-10, -53.83557948467375L},
    {10.0L, 0.975, 2.228138851986274L},      {10.0L, 0.995, 3.16927267261695L},
    {10.0L, 0.9, 1.3721836411103356L},       {10.0L, 0.6, 0.26018482949208016L},
    {10.0L, 0.025, -2.2281388519862744L},    {10.0L, 0.999999, 9.751995490909856L},
    {10.0L, 1e-10, -25.46600802169772L},     {18.0L, 0.975, 2.1009220402410382L},
    {18.0L, 0.995, 2.8784404727386073L},     {18.0L, 0.9, 1.330390943569909L},
    {18.0L, 0.6, 0.2571230426381706L},       {18.0L, 0.025, -2.1009220402410387L},
    {18.0L, 0.999999, 6.868638173917714L},   {18.0L, 1e-10, -12.705880035472044L},
    {28.0L, 0.975, 2.0484071417952445L},     {28.0L, 0.995, 2.7632624554614442L},
    {28.0L, 0.9, 1.312526781592667L},        {28.0L, 0.6, 0.2557675233823348L},
    {28.0L, 0.025, -2.048407141795245L},     {28.0L, 0.999999, 5.967007414706184L},
    {28.0L, 1e-10, -9.671834059274262L},     {100.0L, 0.975, 1.9839715185235516L},
    {100.0L, 0.995, 2.625890521438018L},     {100.0L, 0.9, 1.2900747613465124L},
    {100.0L, 0.6, 0.25402218245822766L},     {100.0L, 0.025, -1.983971518523552L},
    {100.0L, 0.999999, 5.048830877221448L},  {100.0L, 1e-10, -7.083375481400722L},
    {1000.0L, 0.975, 1.9623390808264076L},   {1000.0L, 0.995, 2.58075469806595L},
    {1000.0L, 0.9, 1.2823987214609247L},     {1000.0L, 0.6, 0.25341451583949876L},
    {1000.0L, 0.025, -1.9623390808264078L},  {1000.0L, 0.999999, 4.78160862045244L},
    {1000.0L, 1e-10, -6.427876283134206L},   {0.5L, 0.975, 164.55767348049446L},
    {0.5L, 0.995, 4113.964588804227L},       {0.5L, 0.9, 10.27032441023428L},
    {0.5L, 0.6, 0.39797542678478237L},       {0.5L, 0.025, -164.55767348049446L},
    {0.5L, 1e-10, -1.0284911563163566e+19L}, {2.5L, 0.975, 3.574654842003692L},
    {2.5L, 0.995, 7.163728138948803L},       {2.5L, 0.9, 1.7302509288071761L},
    {2.5L, 0.6, 0.2814595127485475L},        {2.5L, 0.025, -3.574654842003693L},
    {2.5L, 0.999999, 220.17342917570477L},   {2.5L, 1e-10, -8765.437771364597L},
};

// Each t in the table (such as −30, −0.5 or 0.25) is exact in binary, so unlike the p of
// QuantileCase it is the same number as a double and as a long double.
struct CdfCase {
    long double df;
    double t;
    // Lower tail, P(T ≤ t): at df = 1 and t = 1 it is ½ + atan(1)/π = 0.75.
    long double p;
};
// {df, t, pt(t, df)}
constexpr CdfCase kCdfs[] = {
    {1.0L, -30.0, 0.010606402405535424L},    {1.0L, -2.0, 0.1475836176504332L},
    {1.0L, -0.5, 0.3524163823495668L},       {1.0L, 0.0, 0.5L},
    {1.0L, 0.25, 0.5779791303773694L},       {1.0L, 1.0, 0.7500000000000002L},
    {1.0L, 4.0, 0.9220208696226306L},        {1.0L, 100.0, 0.9968170072350917L},
    {3.0L, -30.0, 4.067640213581984e-05L},   {3.0L, -2.0, 0.06966298427942157L},
    {3.0L, -0.5, 0.3257239824240755L},       {3.0L, 0.0, 0.5L},
    {3.0L, 0.25, 0.5906353887855852L},       {3.0L, 1.0, 0.8044988905221148L},
    {3.0L, 4.0, 0.9859957719949269L},        {3.0L, 100.0, 0.9999988977390384L},
    {10.0L, -30.0, 1.9808961710156598e-11L}, {10.0L, -2.0, 0.036694017385370196L},
    {10.0L, -0.5, 0.31394680287148646L},     {10.0L, 0.0, 0.5L},
    {10.0L, 0.25, 0.596175897131693L},       {10.0L, 1.0, 0.82955343384897L},
    {10.0L, 4.0, 0.9987408336876317L},       {10.0L, 100.0, 0.9999999999999999L},
    {50.0L, -30.0, 6.190011397993646e-34L},  {50.0L, -2.0, 0.02547353436884663L},
    {50.0L, -0.5, 0.30963428375588564L},     {50.0L, 0.0, 0.5L},
    {50.0L, 0.25, 0.5981941573642324L},      {50.0L, 1.0, 0.8389371774498776L},
    {50.0L, 4.0, 0.999895404876818L},        {50.0L, 100.0, 1.0L},
};

TEST(StudentT, QuantilesMatchR) {
    for (const QuantileCase& c : kQuantiles) {
        // c.p must stay the double that R had. At df = 1 the far quantile is about 1/(π(1 − p)),
        // so the tail's shift of about 3e-11 (relative) between 0.999999 and 0.999999L would move
        // t by as much, far beyond the 5e-14 allowed.
        const long double t = StudentT::Quantile(c.df, c.p);
        EXPECT_NEAR(t, c.t, kQuantileTolerance * std::fabs(c.t))
            << "df " << static_cast<double>(c.df) << ", p " << static_cast<double>(c.p);
    }
}

// Rows with negative t test the small lower tail by its own size: at df = 50, t = −30 the expected
// 6.19e-34 leaves an error of about 3e-48. Rows near 1 say little about the upper tail: at df =
// 50, t = 100 R's double is 1, so the result need only lie within 5e-15 of 1.
TEST(StudentT, DistributionFunctionMatchesR) {
    for (const CdfCase& c : kCdfs) {
        const long double p = StudentT::Cdf(c.df, c.t);
        // The floor of 1e-300 keeps the bound above zero should a row expect p = 0; the present
        // rows all lie far above it.
        EXPECT_NEAR(p, c.p, kCdfTolerance * std::max(c.p, 1e-300L))
            << "df " << static_cast<double>(c.df) << ", t " << static_cast<double>(c.t);
    }
}

// Needs no table from R: closed forms come first, then the round trip through both functions, and
// last the tail of the row left out of kQuantiles.
TEST(StudentT, QuantileInvertsTheDistributionFunctionInExtendedPrecision) {
    // Closed forms: df = 1 is the Cauchy distribution, t = tan(π (p − ½)); df = 2 has
    // t = (2p − 1) / √(2p(1 − p)).
    constexpr long double kPi = 3.141592653589793238462643383279502884L;
    // 0.025 takes the negative side, the mirror of 0.975. A p of ½ would not fit here, as t and
    // with it the relative bound would be 0.
    for (long double p : {0.6L, 0.9L, 0.975L, 0.995L, 0.025L}) {
        // For p = 0.9 this is tan(0.4π) = 3.07768, as in the table.
        EXPECT_NEAR(StudentT::Quantile(1.0L, p), std::tan(kPi * (p - 0.5L)),
                    1e-17L * std::fabs(std::tan(kPi * (p - 0.5L))));
        // The numerator carries the sign: p = 0.9 gives 0.8/√0.18 = 1.88562, and p = 0.025 gives
        // −0.95/√0.04875 = −4.30265.
        const long double t2 = (2.0L * p - 1.0L) / std::sqrt(2.0L * p * (1.0L - p));
        EXPECT_NEAR(StudentT::Quantile(2.0L, p), t2, 1e-17L * std::fabs(t2));
    }
    // A round trip shows only that the two functions agree with each other; an error common to
    // both would cancel. The tables and the closed forms tie them to the distribution itself.
    for (long double df : {0.5L, 3.0L, 8.0L, 29.0L, 999.0L})
        for (long double p : {0.975L, 0.6L, 1e-6L})
            EXPECT_NEAR(StudentT::Cdf(df, StudentT::Quantile(df, p)), p, 1e-17L * p);
    // The upper tail of the quantile of p = 0.999999 (a double) at df = ½ is 1 − p.
    const long double p = 0.999999;
    // The Cdf is close to 1 here, so the subtraction cancels its leading digits and what is left
    // shows its last ones. The bound is about 1e-21, while long doubles with a 64-bit significand
    // lie 5.4e-20 apart just below 1: there the Cdf must return p itself.
    EXPECT_NEAR(1.0L - StudentT::Cdf(0.5L, StudentT::Quantile(0.5L, p)), 1.0L - p, 1e-15L * (1.0L - p));
}

TEST(StudentT, RefusesArgumentsOutsideItsDomain) {
    // At p = ½ the quantile is 0 for every valid df, so a short cut for the midpoint must not come
    // before the check of df.
    EXPECT_THROW(StudentT::Quantile(0.0L, 0.5L), std::domain_error);
    // The ends of the range are refused, not answered with −∞ and, for p = 1 below, +∞.
    EXPECT_THROW(StudentT::Quantile(3.0L, 0.0L), std::domain_error);
    EXPECT_THROW(StudentT::Quantile(3.0L, 1.0L), std::domain_error);
    EXPECT_THROW(StudentT::Cdf(-1.0L, 1.0L), std::domain_error);
    // With both parameters 1 the incomplete beta function is x itself, so only the 1.5, outside
    // [0, 1], can be at fault.
    EXPECT_THROW(StudentT::IncompleteBeta(1.0L, 1.0L, 1.5L), std::domain_error);
    // The median is asked for by equality: symmetry makes it exactly 0, and no rounding residue
    // may remain.
    EXPECT_EQ(StudentT::Quantile(7.0L, 0.5L), 0.0L);
}

}  // namespace
