// Conversion of a cell text to an extended real. The text is checked against the grammar by
// hand, its digits are normalised to 0.DIGITS × 10^E with a small exponent, and that clean
// ASCII text is converted to the nearest extended value by std::from_chars.
#include "platform/TextToFloat.h"

#include <locale.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/Locale.h"

namespace Platform {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The run of digits starting at pos; pos is moved past it.
inline std::string_view DigitRun(std::string_view text, std::size_t& pos) {
    const std::size_t start = pos;
    while (pos < text.size() && IsDigit(text[pos])) ++pos;
    return text.substr(start, pos - start);
}

// An exponent's digits as a number, held at ±kExponentCap so that a run of any length neither
// overflows nor hangs; any exponent that large puts the value far outside the extended range
// whatever the mantissa's length.
constexpr long long kExponentCap = 1'000'000'000'000'000LL;

long long ExponentValue(std::string_view digits) {
    long long e = 0;
    for (const char c : digits) {
        e = e * 10 + (c - '0');
        if (e >= kExponentCap) return kExponentCap;
    }
    return e;
}

// The underflow path: libstdc++'s from_chars reports out of range without a value both for
// overflow and for underflow. strtold_l on a private "C" locale object (locale-independent,
// whatever Qt did to the process's locale) gives the gradual-underflow result: 0 or a denormal.
long double ConvertInCLocale(const std::string& clean) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtold_l(clean.c_str(), nullptr, cLocale);
}

// The exact powers of ten of the extended format: 10^k = 2^k · 5^k with 5^k < 2^64 for k ≤ 27.
constexpr int kExactPowers = 27;
constexpr std::array<long double, kExactPowers + 1> kPowersOfTen = [] {
    std::array<long double, kExactPowers + 1> p{};
    long double v = 1.0L;
    for (int k = 0; k <= kExactPowers; ++k, v *= 10.0L) p[k] = v;
    return p;
}();

// ±n · 10^e for n < 2^64 and |e| ≤ kExactPowers, both exact as extended reals: one rounding.
long double Scaled(std::uint64_t n, int e, bool negative) {
    const long double magnitude = static_cast<long double>(n);
    const long double result = e >= 0 ? magnitude * kPowersOfTen[e] : magnitude / kPowersOfTen[-e];
    return negative ? -result : result;
}

// The common case without any text to build: at most 19 significant digits (an integer N below
// 2^64, exact as an extended real) scaled by 10^e with |e| ≤ 27 (exact too), so that the one
// multiplication or division N · 10^e rounds once to the nearest extended value — the value
// from_chars gives. False when the digits or the exponent are beyond that.
bool ConvertExactly(std::string_view integerDigits, std::string_view fractionDigits, long long exponent, bool negative,
                    long double& value) {
    std::uint64_t n = 0;
    int significant = 0;
    for (const std::string_view run : {integerDigits, fractionDigits})
        for (const char c : run) {
            if (significant == 0 && c == '0') continue;  // leading zeros
            if (++significant > 19) return false;
            n = n * 10 + static_cast<std::uint64_t>(c - '0');
        }
    const long long e = exponent - static_cast<long long>(fractionDigits.size());
    if (e > kExactPowers || e < -kExactPowers) return false;
    value = Scaled(n, static_cast<int>(e), negative);
    return true;
}

}  // namespace

bool ShortDecimalToFloat(std::string_view text, char decimalSeparator, long double& value) {
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '+' || *p == '-')) ++p;
    std::uint64_t n = 0;
    int significant = 0, fraction = 0, digits = 0;
    bool separator = false;
    for (; p != end; ++p) {
        const char c = *p;
        if (c == decimalSeparator && !separator) {
            separator = true;
            continue;
        }
        if (c < '0' || c > '9') return false;
        ++digits;
        fraction += separator ? 1 : 0;
        if (significant == 0 && c == '0') continue;  // leading zeros
        if (++significant > 19) return false;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (digits == 0 || fraction > kExactPowers) return false;
    value = Scaled(n, -fraction, negative);
    return true;
}

bool TextToFloat(std::string_view text, long double& value) { return TextToFloat(text, DecimalSeparator(), value); }

bool TextToFloat(std::string_view text, char decimalSeparator, long double& value) {
    // spaces, sign, digits, [separator digits], [E|e sign digits], spaces
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
    const std::string_view integerDigits = DigitRun(text, pos);
    std::string_view fractionDigits;
    bool hasSeparator = false;
    if (pos < text.size() && text[pos] == decimalSeparator) {
        hasSeparator = true;
        ++pos;
        fractionDigits = DigitRun(text, pos);
    }
    if (integerDigits.empty() && !hasSeparator) return false;
    long long exponent = 0;
    if (pos < text.size() && (text[pos] == 'E' || text[pos] == 'e')) {
        ++pos;
        bool negativeExponent = false;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negativeExponent = text[pos++] == '-';
        // An empty run of exponent digits counts as exponent 0.
        exponent = ExponentValue(DigitRun(text, pos));
        if (negativeExponent) exponent = -exponent;
    }
    while (pos < text.size() && text[pos] == ' ') ++pos;
    if (pos != text.size()) return false;

    if (ConvertExactly(integerDigits, fractionDigits, exponent, negative, value)) return true;

    // The number is 0.SIGNIFICANT × 10^scale, SIGNIFICANT without leading or trailing zeros.
    std::string digits;
    digits.reserve(integerDigits.size() + fractionDigits.size());
    digits.append(integerDigits).append(fractionDigits);
    const std::size_t first = digits.find_first_not_of('0');
    const long double zero = negative ? -0.0L : 0.0L;
    if (first == std::string::npos) {  // "0", ".", "-0.00e7": a zero keeps its sign
        value = zero;
        return true;
    }
    digits.erase(digits.find_last_not_of('0') + 1);
    const long long scale = exponent + static_cast<long long>(integerDigits.size()) - static_cast<long long>(first);

    // The extended range ends below 1.19e4932 (scale 4933); its smallest denormal is about
    // 3.6e-4951, so a value below 1e-4952 is nearer to 0 than to any extended value.
    if (scale > 4933) return false;
    if (scale < -4952) {
        value = zero;
        return true;
    }
    std::string clean = negative ? "-0." : "0.";
    clean.append(digits, first).append("e").append(std::to_string(scale));
    long double result = 0.0L;
    const auto [end, ec] = std::from_chars(clean.data(), clean.data() + clean.size(), result);
    if (ec == std::errc::result_out_of_range) {
        result = ConvertInCLocale(clean);
        if (std::isinf(result)) return false;
    } else if (ec != std::errc() || end != clean.data() + clean.size()) {
        return false;
    }
    value = result;
    return true;
}

}  // namespace Platform
