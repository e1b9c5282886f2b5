// The number notations: the two-stage rounding (nearest at 18 significant digits or 17 places,
// then half up on the first dropped digit), the fixed field of the report, the general and
// fixed-decimals notations, and the decimal separator: each table runs with the point and with
// the comma as the separator of the settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "analysis/UNotation.h"
#include "platform/Locale.h"

using UNotation::FixedDecimals;
using UNotation::FixedField;
using UNotation::General;
using UNotation::IntegerField;

namespace {

const long double kTwoTo120 = std::ldexp(1.0L, 120);
const long double kInf = std::numeric_limits<long double>::infinity();
const long double kNaN = std::numeric_limits<long double>::quiet_NaN();

// The six-point example (S = 10 … 320, R = 2.0 … 15.2): its results at 40 digits with mpmath,
// model 1 in closed form, model 2 at the exact minimum of its sum of squares over theta1.
constexpr long double kEstK = 0.4631215838015106392914725592L;
constexpr long double kEstBeta = 0.5997867254167227620074529659L;
constexpr long double kSigma0 = 0.04863880920797595477042655591L;
constexpr long double kAIC0 = -26.28000228041388406475275526L;
constexpr long double kEstK1 = 0.2940967312166747137244386473L;
constexpr long double kEstBeta1 = 0.6841747155649673444467051768L;
constexpr long double kEstTheta1 = -5.971042912452493729853080112L;
constexpr long double kSigma1 = 0.02473313501258462055278655519L;
constexpr long double kAIC1 = -32.39533723041805882374032681L;
constexpr long double kChiSquare = 4.057667475002087379493785774L;
constexpr long double kPValue = 0.04397119697857156475559370325L;

// Runs a test once with the point and once with the comma as the separator of the settings,
// restoring the separator in force afterwards.
class WithSeparator : public testing::TestWithParam<char> {
protected:
    void SetUp() override {
        saved_ = Platform::DecimalSeparator();
        Platform::SetDecimalSeparator(GetParam());
    }
    void TearDown() override { Platform::SetDecimalSeparator(saved_); }

    // An expected text written with the point, as the separator in force writes it.
    static std::string Localised(std::string text) {
        std::replace(text.begin(), text.end(), '.', GetParam());
        return text;
    }

private:
    char saved_ = '.';
};

std::string SeparatorName(const testing::TestParamInfo<char>& info) { return info.param == '.' ? "Point" : "Comma"; }

struct FixedFieldCase {
    long double value;
    int width;
    int decimals;
    const char* expected;
    const char* source;
};

const FixedFieldCase kFixedFieldCases[] = {
    // The report's data listing and parameter lines of the six-point example.
    {10.0L, 9, 2, "    10.00", "report example, listing line 1"},
    {2.0L, 9, 2, "     2.00", "report example, listing line 1"},
    {2.6L, 9, 2, "     2.60", "report example, listing line 2"},
    {160.0L, 9, 2, "   160.00", "report example, listing line 5"},
    {15.2L, 9, 2, "    15.20", "report example, listing line 6"},
    {kEstK, 9, 2, "     0.46", "report example, k    ="},
    {kEstBeta, 9, 2, "     0.60", "report example, Beta ="},
    {kSigma0, 9, 2, "     0.05", "report example, Sigma ="},
    {kEstK1, 9, 2, "     0.29", "report example, k1     ="},
    {kEstBeta1, 9, 2, "     0.68", "report example, Beta1  ="},
    {kEstTheta1, 9, 2, "    -5.97", "report example, theta1 ="},
    {kSigma1, 9, 2, "     0.02", "report example, Sigma1 ="},
    // Width, sign and carry.
    {12345678.9L, 9, 2, "12345678.90", "eleven characters in 9:2, written in full"},
    {-0.001L, 9, 2, "    -0.00", "negative with both decimals 0: four spaces, then -0.00"},
    {-0.0L, 9, 2, "     0.00", "-0.0 is not below zero: no sign"},
    {0.0L, 9, 2, "     0.00", "zero"},
    {-1e-30L, 9, 2, "    -0.00", "below the 17th place, still negative"},
    {9.999L, 9, 2, "    10.00", "a carry adds a leading digit"},
    {-99.995L, 0, 2, "-100.00", "carry with a sign, no width"},
    {123.456L, 0, 2, "123.46", "width 0: no padding"},
    {2.5L, 5, 0, "    3", "no decimals: no point; half up, not ties to even"},
    {-2.5L, 5, 0, "   -3", "no decimals, negative"},
    {7.25L, 5, -1, "    7", "negative decimals count as 0"},
    {1.5L, 12, 5, "     1.50000", "decimals completed with zeros"},
    // Rounding twice: the extended values below lie just under the half, but their digits at
    // 17 places (below 10) or 18 significant digits (from 10) end in 5000…, so they round up.
    {0.005L, 9, 2, "     0.01", "0.005L = 0.0049999999999999999999, 17 places 0.00500000000000000"},
    {2.675L, 9, 2, "     2.68", "2.675L = 2.67499999999999999996"},
    {1.005L, 9, 2, "     1.01", "1.005L = 1.00499999999999999999"},
    {12345.675L, 9, 2, " 12345.68", "12345.675L = 12345.6749999999999999, 18 digits 12345.6750000000000"},
    {0.0049L, 9, 2, "     0.00", "first dropped digit 4: down"},
    {0.00499999999999999996L, 9, 2, "     0.01",
     "17 places give 0.00500000000000000 (18 significant digits would keep 0.00499…96)"},
    // The scientific form from 2^120 = 1329227995784915872903807060280344576.
    {kTwoTo120, 20, 2, " 1.32922799578E+0036", "width 20: 12 significant digits"},
    {kTwoTo120, 9, 2, " 1.3E+0036", "width 9: held to at least 2 digits, longer than width"},
    {kTwoTo120, 30, 2, "     1.32922799578491587E+0036", "width 30: held to 18 digits, padded"},
    {-kTwoTo120, 12, 2, "-1.329E+0036", "negative: a minus instead of the space"},
    {std::nextafter(kTwoTo120, 0.0L), 9, 2, "1329227995784915870000000000000000000.00",
     "just below 2^120: fixed, 18 significant digits then zeros"},
    {9.9999e50L, 12, 2, " 1.000E+0051", "a carry raises the exponent"},
    {LDBL_MAX, 12, 2, " 1.190E+4932", "largest extended value 1.18973149535723176502e4932"},
    // Values the analysis never lets through.
    {kNaN, 9, 2, "      NAN", "not a number"},
    {kInf, 9, 2, "      INF", "infinity"},
    {-kInf, 9, 2, "     -INF", "minus infinity"},
};

struct GeneralCase {
    long double value;
    int precision;
    int digits;
    const char* expected;  // written with the point; the comma run expects the comma there
    const char* source;
};

const GeneralCase kGeneralCases[] = {
    {-123.4567890123L, 9, 2, "-123.456789", "report notations, example P = 9, D = 2"},
    {1234567890.0L, 9, 2, "1.23456789E09", "report notations, example"},
    {0.00001234L, 9, 2, "1.234E-05", "report notations, example"},
    {999999999.5L, 9, 2, "1E09", "report notations, example: the carry leaves one digit"},
    {0.0000032L, 5, 4, "3.2E-0006", "report notations, example P = 5, D = 4"},
    {1.0L, 5, 4, "1", "report edge case: a p-value of exactly 1"},
    {0.0001L, 5, 4, "0.0001", "report edge case: X = -3 is still fixed"},
    {kAIC0, 9, 2, "-26.2800023", "report example, AIC ="},
    {kAIC1, 9, 2, "-32.3953372", "report example, AIC1 ="},
    {kChiSquare, 9, 2, "4.05766748", "report example, Chi-square ="},
    {kPValue, 5, 4, "0.043971", "report example, p-value ="},
    // Zero and the normal range.
    {0.0L, 9, 2, "0", "zero"},
    {-0.0L, 9, 2, "0", "negative zero"},
    {LDBL_MIN / 4, 9, 2, "0", "a denormal is below the normal range"},
    {-LDBL_MIN, 9, 2, "-3.36210314E-4932", "smallest normal 3.36210314311209350626e-4932"},
    // The fixed/scientific boundaries -3 <= X <= P.
    {0.0001234L, 9, 2, "0.0001234", "X = -3: fixed"},
    {0.00001L, 9, 2, "1E-05", "X = -4: scientific"},
    {123456789.0L, 9, 2, "123456789", "X = P: fixed"},
    {100000000.0L, 9, 2, "100000000", "X = P: integer digits completed with zeros"},
    {1e9L, 9, 2, "1E09", "X = P + 1: scientific"},
    {1500.0L, 2, 2, "1.5E03", "P = 2, X = 4"},
    {-25.0L, 9, 2, "-25", "integer: no separator"},
    // The exponent's digits.
    {1234567890.0L, 9, 0, "1.23456789E9", "D = 0: at least one digit"},
    {1234567890.0L, 9, 4, "1.23456789E0009", "D = 4"},
    {1234567890.0L, 9, 5, "1.23456789E9", "D = 5 counts as 0"},
    {1234567890.0L, 9, -1, "1.23456789E9", "D = -1 counts as 0"},
    {1e100L, 9, 2, "1E100", "exponent longer than D"},
    {-2.5e-300L, 9, 4, "-2.5E-0300", "negative value, negative exponent"},
    // Precision held to 2..18.
    {123.456L, 1, 2, "1.2E02", "P = 1 is held to 2"},
    {1.0L / 3.0L, 25, 2, "0.333333333333333333", "P = 25 is held to 18"},
    {1.0L / 3000.0L, 18, 2, "0.000333333333333333333", "18 significant digits, not 17 places"},
    // Rounding: half up at P on the 18-digit string.
    {0.125L, 2, 2, "0.13", "an exact tie rounds up, not to even"},
    {1.45L, 2, 2, "1.5", "1.45L = 1.44999999999999999996, 18 digits 1.45000000000000000"},
    {std::nextafter(0.1234567895L, 0.0L), 9, 2, "0.12345679", "just below 0.1234567895, whose 18 digits end in 95000…"},
    {1.0000000049L, 9, 2, "1", "first dropped digit 4: down; trailing zeros dropped"},
    {9.9999999996L, 9, 2, "10", "carry to 10"},
    // Values the analysis never lets through.
    {kNaN, 9, 2, "NAN", "not a number"},
    {kInf, 9, 2, "INF", "infinity"},
    {-kInf, 9, 2, "-INF", "minus infinity"},
};

struct FixedDecimalsCase {
    long double value;
    int precision;
    int decimals;
    const char* expected;  // written with the point; the comma run expects the comma there
    const char* source;
};

const FixedDecimalsCase kFixedDecimalsCases[] = {
    {0.5L, 9, 3, "0.500", "graph edge case: a b of one half"},
    {2.0L, 9, 1, "2.0", "graph edge case: a smallest stimulus of 2"},
    {kEstK, 9, 3, "0.463", "graph label k of the six-point example"},
    {kEstBeta, 9, 3, "0.600", "graph label b: the carry fills the decimals with zeros"},
    {kEstTheta1, 9, 3, "-5.971", "graph label theta"},
    {320.0L, 9, 1, "320.0", "tick label of the largest stimulus"},
    {10.0L, 9, 1, "10.0", "tick label of the smallest stimulus"},
    // Sign and zero.
    {0.0L, 9, 3, "0.000", "zero"},
    {-0.0L, 9, 3, "0.000", "negative zero has no digit"},
    {-0.0006L, 9, 3, "-0.001", "X + D = 0, first digit 6 rounds up: keeps a digit and its sign"},
    {-0.0004L, 9, 3, "0.000", "X + D = 0, cut to no digits: loses its sign"},
    {-0.00004L, 9, 3, "0.000", "X + D < 0: counts as zero"},
    {0.00096L, 9, 3, "0.001", "X + D = 0: the first digit alone decides, 9 rounds up"},
    {LDBL_MIN / 4, 9, 3, "0.000", "a denormal"},
    {12.5L, 9, 0, "13", "no decimals: no separator; half up"},
    {2.5L, 9, -2, "3", "D = -2 counts as 0"},
    // Carry and rounding twice.
    {9.9996L, 9, 3, "10.000", "a carry adds a leading digit"},
    {2.675L, 9, 2, "2.68", "2.675L = 2.67499999999999999996, 18 digits 2.67500000000000000"},
    // Cut at min(X + D, P) significant digits.
    {123456.789L, 9, 3, "123456.789", "X + D = P"},
    {1234567.891L, 9, 3, "1234567.890", "X + D > P: cut at P digits, completed with zeros"},
    {999999999.4L, 9, 3, "999999999.000", "X = P: still fixed"},
    {1.0L / 3.0L, 25, 25, "0.333333333333333333", "P and D held to 18"},
    // More than P integer digits: the general notation with the same P and D.
    {1234567890.0L, 9, 3, "1.23456789E009", "X = P + 1"},
    {999999999.7L, 9, 3, "1E009", "the cut to P digits carries to P + 1 integer digits"},
    {-1e20L, 9, 1, "-1E20", "negative, D = 1 as the exponent digits"},
    // Values the analysis never lets through.
    {kNaN, 9, 3, "NAN", "not a number"},
    {-kInf, 9, 3, "-INF", "minus infinity"},
};

}  // namespace

using Notation = WithSeparator;

TEST_P(Notation, FixedFieldAlwaysUsesTheFullStop) {
    for (const auto& c : kFixedFieldCases) {
        SCOPED_TRACE(testing::Message() << c.source << " (width " << c.width << ", decimals " << c.decimals << ")");
        EXPECT_EQ(FixedField(c.value, c.width, c.decimals), c.expected);
    }
}

TEST_P(Notation, GeneralUsesTheSeparatorOfTheSettings) {
    for (const auto& c : kGeneralCases) {
        SCOPED_TRACE(testing::Message() << c.source << " (P " << c.precision << ", D " << c.digits << ")");
        EXPECT_EQ(General(c.value, c.precision, c.digits), Localised(c.expected));
    }
}

TEST_P(Notation, FixedDecimalsUsesTheSeparatorOfTheSettings) {
    for (const auto& c : kFixedDecimalsCases) {
        SCOPED_TRACE(testing::Message() << c.source << " (P " << c.precision << ", D " << c.decimals << ")");
        EXPECT_EQ(FixedDecimals(c.value, c.precision, c.decimals), Localised(c.expected));
    }
}

INSTANTIATE_TEST_SUITE_P(Separators, Notation, testing::Values('.', ','), SeparatorName);

TEST(IntegerField, RightAlignsAndNeverCuts) {
    struct Case {
        long long value;
        int width;
        const char* expected;
        const char* source;
    };
    const Case cases[] = {
        {1, 5, "    1", "listing index"},
        {10000, 5, "10000", "report edge case: NumData = 10000 fills the field"},
        {123456, 5, "123456", "longer than the width: written in full"},
        {-12, 5, "  -12", "negative"},
        {0, 0, "0", "width 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(IntegerField(c.value, c.width), c.expected);
    }
}
