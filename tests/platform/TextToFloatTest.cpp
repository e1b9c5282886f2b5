// TextToFloat: the cell grammar (what converts and what does not), the nearest extended value,
// the ends of the extended range, and the decimal separator of the user's settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "platform/ExtendedBits.h"
#include "platform/Locale.h"
#include "platform/TextToFloat.h"

using Platform::TextToFloat;

namespace {

// No row of kCases expects 777, so finding it after a call means the output was left alone and not
// written with a result.
constexpr long double kUnchanged = 777.0L;  // what a failed conversion must leave in place
// Half of this value is where rounding to zero begins: 3.7e-4951 lies above the half and gives
// this denormal, 1e-4951 lies below it and gives 0.
const long double kDenormMin = std::numeric_limits<long double>::denorm_min();

// The rows fill these fields by position, so a new or moved field means changing each row. In rows
// that do not convert, expected is a filler 0 that is not compared.
struct Case {
    std::string text;
    char separator;
    bool converts;
    long double expected;  // compared exactly, sign of zero included
    // Only printed in the trace of a failing row; it takes no part in the checks.
    const char* source;
};

// The two ends of the range behave differently: a text too large fails and leaves the output
// alone, while one too small converts to a zero that keeps its sign. The rows with 21-digit
// exponents hold this rule even where the exponent itself cannot be stored in 64 bits.
const Case kCases[] = {
    // Texts that convert.
    {" 12.5 ", '.', true, 12.5L, "calculate command: 12.5 with a space on each side"},
    {"   12.5", '.', true, 12.5L, "any number of leading spaces"},
    {"1e2", '.', true, 100.0L, "calculate command: 1e2 converts to 100"},
    {"1E2", '.', true, 100.0L, "E or e"},
    {"+.5", '.', true, 0.5L, "sign, empty integer digits, separator, digits"},
    {"-2.", '.', true, -2.0L, "separator with an empty run of decimals"},
    {".", '.', true, 0.0L, "the separator alone satisfies 'a digit or the separator'"},
    {"-.", '.', true, -0.0L, "the separator alone, with the sign on the zero"},
    {".e5", '.', true, 0.0L, "separator before an exponent part"},
    {"1e", '.', true, 1.0L, "an empty run of exponent digits counts as exponent 0"},
    {"1e+", '.', true, 1.0L, "exponent sign with an empty run of digits"},
    {"25e-1", '.', true, 2.5L, "negative exponent"},
    {"-0", '.', true, -0.0L, "the sign applies to the whole number, zero included"},
    {"0e999999999999999999999", '.', true, 0.0L, "a zero stays zero whatever its exponent"},
    {"1,5", ',', true, 1.5L, "the comma when it is the separator"},
    {"0.1", '.', true, 0.1L, "nearest extended value (the compiler's literal is correctly rounded)"},
    {"0.1000000000000000000000000000000000000001", '.', true, 0.1L,
     "digits beyond the extended precision round to the nearest value"},
    {"1e4932", '.', true, 1e4932L, "inside the extended range, which ends at 1.1897e4932"},
    {"1.18e4932", '.', true, 1.18e4932L, "inside the extended range"},
    {"1.18973149535723176502e4932", '.', true, LDBL_MAX, "largest extended value, 21 digits"},
    {"3.36210314311209350626e-4932", '.', true, LDBL_MIN, "smallest normal extended value"},
    {"3.7e-4951", '.', true, kDenormMin, "nearest is the smallest denormal 2^-16445 = 3.645e-4951"},
    {"-3.7e-4951", '.', true, -kDenormMin, "the same, negative"},
    {"1e-4951", '.', true, 0.0L, "below half the smallest denormal (1.82e-4951): nearest is 0"},
    {"1e-5000", '.', true, 0.0L, "far below the range: nearest is 0"},
    {"-1e-999999999999999999999", '.', true, -0.0L, "huge negative exponent: a signed 0"},
    // Texts that do not convert.
    {"1,5", '.', false, 0, "calculate command: 1,5 fails when the separator is the point"},
    {"1.5", ',', false, 0, "the point is no separator when the comma is"},
    {"abc", '.', false, 0, "calculate command: letters"},
    {"", '.', false, 0, "calculate command: an empty cell"},
    {"   ", '.', false, 0, "spaces only: no digit and no separator"},
    {"\t", '.', false, 0, "a tab"},
    {"\t1", '.', false, 0, "only spaces may surround the number"},
    {"1\t", '.', false, 0, "only spaces may surround the number"},
    {"-", '.', false, 0, "a sign alone"},
    {"e5", '.', false, 0, "an exponent part needs a digit or the separator before it"},
    {"+-1", '.', false, 0, "one sign only"},
    {"- 1", '.', false, 0, "no space after the sign"},
    {"1 e2", '.', false, 0, "no space before the exponent"},
    {"1e2.5", '.', false, 0, "the exponent has no decimals"},
    {"1 000", '.', false, 0, "a space as thousands separator"},
    {"1,000.5", '.', false, 0, "a comma as thousands separator"},
    {"1.2.3", '.', false, 0, "a second separator"},
    {"0x10", '.', false, 0, "hexadecimal"},
    {"nan", '.', false, 0, "no NaN"},
    {"inf", '.', false, 0, "no infinity"},
    {"-INF", '.', false, 0, "no infinity"},
    {"1e5000", '.', false, 0, "beyond the extended range"},
    {"1.19e4932", '.', false, 0, "just beyond the largest extended value 1.18973e4932"},
    {"-1.19e4932", '.', false, 0, "beyond the range, negative"},
    {"1e4933", '.', false, 0, "beyond the range"},
    {"1e999999999999999999999", '.', false, 0, "an exponent too long for any integer type"},
};

}  // namespace

TEST(TextToFloat, EachCellTextConvertsOrFailsByTheGrammar) {
    for (const Case& c : kCases) {
        // The checks below carry no message of their own, so this trace is what tells which row
        // failed.
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" with '" << c.separator << "': " << c.source);
        long double value = kUnchanged;
        // A wrong verdict ends the whole test here, because the value checks below depend on it;
        // the rows after it are then not run.
        ASSERT_EQ(TextToFloat(c.text, c.separator, value), c.converts);
        if (c.converts) {
            EXPECT_EQ(value, c.expected);
            // The equality above takes 0 and -0 as the same value, so for rows such as "-0" or
            // "-." only this check notices a lost sign.
            EXPECT_EQ(std::signbit(value), std::signbit(c.expected));
        } else {
            EXPECT_EQ(value, kUnchanged);
        }
    }
}

TEST(TextToFloat, LeadingZerosOfAnyLengthDoNotShiftTheScale) {
    // 0.(5000 zeros)1e5000 = 0.1 and 1(5000 zeros)e-5000 = 1: the mantissa's own length moves
    // the decimal exponent back into range, so neither is an overflow or an underflow.
    long double value = 0;
    // The digits alone stand for 1e-5001, below the extended range, and the exponent alone is
    // above it. Only their sum, -5001 + 5000 = -1, may decide the scale.
    ASSERT_TRUE(TextToFloat("0." + std::string(5000, '0') + "1e5000", '.', value));
    EXPECT_EQ(value, 0.1L);
    // The reverse case: the digits alone are 1e5000, above the largest extended value, and the
    // exponent brings them back to 1.
    ASSERT_TRUE(TextToFloat("1" + std::string(5000, '0') + "e-5000", '.', value));
    EXPECT_EQ(value, 1.0L);
}

// The separator is a setting shared by the whole process. The checks are EXPECT and not ASSERT, so
// a failing one does not leave the test before the last line restores the setting.
TEST(TextToFloat, TheOneArgumentFormReadsTheSeparatorOfTheSettings) {
    const char saved = Platform::DecimalSeparator();
    long double value = kUnchanged;

    Platform::SetDecimalSeparator(',');
    EXPECT_TRUE(TextToFloat("1,5", value));
    EXPECT_EQ(value, 1.5L);
    EXPECT_FALSE(TextToFloat("2.5", value));

    // Set explicitly, since the saved separator may be something other than the point.
    Platform::SetDecimalSeparator('.');
    EXPECT_TRUE(TextToFloat("2.5", value));
    EXPECT_EQ(value, 2.5L);
    EXPECT_FALSE(TextToFloat("1,5", value));

    Platform::SetDecimalSeparator(saved);
}

// Most cells have at most 19 significant digits and a small exponent, and take a shorter road to
// their value than a text rebuilt for from_chars: every such text must still give from_chars's
// value, the nearest extended real, bit for bit.
TEST(TextToFloat, ShortNumbersGiveTheNearestExtendedValueAsFromCharsDoes) {
    // The fixed seed gives the same texts in each run, so a failing trial can be repeated.
    std::mt19937_64 random(2026);
    for (int trial = 0; trial < 50000; ++trial) {
        std::string text = random() % 2 ? "-" : "";
        // One to twenty digits: twenty is one more than the short road takes, so texts on both
        // sides of its limit occur.
        const int digits = 1 + static_cast<int>(random() % 20);
        const int point = static_cast<int>(random() % (digits + 1));
        for (int i = 0; i < digits; ++i) {
            // A point of 0 or of digits writes no separator, so the text is then an integer. With
            // digits 3 and point 1 the result looks like 4.07, with a digit on both sides.
            if (i == point && i > 0) text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        // The remainder is cast to int before 35 is taken off, as the unsigned value would wrap
        // below zero. The exponents run from -35 to 35.
        if (random() % 2) text += "e" + std::to_string(static_cast<int>(random() % 71) - 35);
        long double got = 0.0L;
        ASSERT_TRUE(Platform::TextToFloat(text, '.', got)) << text;
        long double expected = 0.0L;
        const std::string plain = text[0] == '-' ? text.substr(1) : text;
        // The result code can go unread: with at most 20 digits and these exponents, a non-zero
        // value lies between 1e-54 and 1e55, well inside the extended range.
        std::from_chars(plain.data(), plain.data() + plain.size(), expected);
        // Negating afterwards also turns a zero into -0, which the comparison of bits needs for
        // texts such as "-0.00".
        if (text[0] == '-') expected = -expected;
        ASSERT_TRUE(Platform::SameBits(got, expected)) << text;
        // The one-pass reading of a short decimal without exponent: the same bits.
        long double shortValue = 0.0L;
        const bool isShort = Platform::ShortDecimalToFloat(text, '.', shortValue);
        // Without an 'e', find gives npos and substr keeps the whole text. Cutting the exponent
        // off keeps its digits out of the count below.
        std::string mantissa = text.substr(0, text.find('e'));
        std::erase_if(mantissa, [](char c) { return c < '0' || c > '9'; });
        // For a text of zeros only, the search gives npos; the min turns that into the full
        // length, so the count of significant digits is 0.
        const std::size_t firstSignificant = std::min(mantissa.find_first_not_of('0'), mantissa.size());
        // Checked in both directions: refusing a short text fails just as taking a long one does.
        // "0.0450" leaves 00450, whose first significant digit is at 2, so it counts 3 digits, the
        // trailing zero included. The condition needs no limit on decimals because these texts
        // have at most 19.
        EXPECT_EQ(isShort, text.find('e') == std::string::npos && mantissa.size() - firstSignificant <= 19) << text;
        if (isShort) ASSERT_TRUE(Platform::SameBits(shortValue, expected)) << text;
    }
}

// The one-pass reading takes only its own texts and leaves every other to TextToFloat.
TEST(TextToFloat, ShortDecimalsAloneAreReadInOnePass) {
    struct Case {
        const char* text;
        char separator;
        bool converts;
        long double value;  // when it converts
    };
    // A false here means only that this reading declines the text: ".", "1e3" and numbers with
    // spaces around them are refused, though TextToFloat converts such texts. The last row has a
    // single significant digit and is refused for its many decimals, a limit the random texts
    // above do not reach.
    const Case cases[] = {
        {"12.5", '.', true, 12.5L},
        {"-0", '.', true, -0.0L},
        {"+.5", '.', true, 0.5L},
        {"7.", '.', true, 7.0L},
        {"12,5", ',', true, 12.5L},
        {"0000000000000000000000012.5", '.', true, 12.5L},
        {"", '.', false, 0},
        {".", '.', false, 0},
        {"-", '.', false, 0},
        {" 1", '.', false, 0},
        {"1 ", '.', false, 0},
        {"1e3", '.', false, 0},
        {"1.2.3", '.', false, 0},
        {"12,5", '.', false, 0},
        {"1-2", '.', false, 0},
        {"12345678901234567890", '.', false, 0},            // 20 significant digits
        {"0.0000000000000000000000000001", '.', false, 0},  // 28 after the separator
    };
    for (const Case& c : cases) {
        long double value = 99.0L;
        EXPECT_EQ(Platform::ShortDecimalToFloat(c.text, c.separator, value), c.converts) << c.text;
        // One check for both outcomes: a converted row must match its value, sign of zero
        // included, and a refused one must still hold the 99 set before the call.
        EXPECT_TRUE(Platform::SameBits(value, c.converts ? c.value : 99.0L)) << c.text;
    }
}
