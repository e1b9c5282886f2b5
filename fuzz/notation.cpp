// Fuzz target: the three number notations (UNotation::FixedField, General, FixedDecimals) on
// arbitrary 80-bit patterns: NaNs, infinities, denormals, the largest values, and the patterns
// the FPU never produces (unnormals, pseudo-denormals, pseudo-infinities), which it reads as
// the value an arithmetic operation gives them.
//
// Input: 10 bytes of the pattern, then one byte choosing the notation and the decimal
// separator, then the width or precision and the decimals or exponent digits (signed bytes,
// so that out-of-range arguments are tried too).
//
// Properties, besides the absence of crashes:
// - a value that is not finite gives "NAN", "INF" or "-INF" (the fixed field padded);
// - otherwise the text is of the notation's form (spaces only to the left, within the fixed
//   field's width; the notation's separator; the fixed field's count of decimals; at most P
//   significant digits in the general notation; D decimals in the fixed-decimals notation),
//   carries a minus sign exactly when the notation shows one, and parses back (TextToFloat)
//   to the rounded value: glibc's correctly rounded 18 significant digits of the value (17
//   decimal places for the fixed field below 10) rounded half up at the text's last digit,
//   read by strtold — or fails to parse exactly when that rounded value lies beyond the range;
// - a non-canonical pattern gives the text of the value the FPU reads it as.
#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "analysis/UNotation.h"
#include "fuzz/FuzzSupport.h"
#include "platform/ExtendedBits.h"
#include "platform/Locale.h"
#include "platform/TextToFloat.h"

namespace {

using FuzzSupport::Escaped;

// The value as the FPU reads the pattern: an arithmetic operation's result (an unnormal or a
// pseudo-infinity becomes a NaN, a pseudo-denormal its value).
long double Canonical(long double raw) {
    volatile long double one = 1.0L;
    return raw * one;
}

// A decimal: digits d1 d2 … (d1 ≠ 0 unless the value is 0) times 10^(exponent − count).
struct Decimal {
    std::string digits;  // significant digits, no leading zeros; empty for zero
    int point = 0;       // the value is 0.digits × 10^point
};

// glibc's digits of a non-negative finite value: 18 significant digits ("%.17Le"), or, with
// places ≥ 0, that many decimal places ("%.*Lf").
Decimal ReferenceDigits(long double magnitude, int places) {
    char buffer[6000];
    if (places < 0)
        std::snprintf(buffer, sizeof buffer, "%.17Le", magnitude);
    else
        std::snprintf(buffer, sizeof buffer, "%.*Lf", places, magnitude);
    std::string all;
    int integerCount = 0, exponent = 0;
    bool afterPoint = false;
    for (const char* p = buffer; *p != '\0'; ++p) {
        if (*p == 'e') {
            exponent = std::atoi(p + 1);
            break;
        }
        if (*p == '.') {
            afterPoint = true;
            continue;
        }
        all += *p;
        if (!afterPoint) ++integerCount;
    }
    Decimal d;
    const std::size_t first = all.find_first_not_of('0');
    if (first == std::string::npos) return d;
    d.digits = all.substr(first);
    d.point = integerCount - static_cast<int>(first) + exponent;
    return d;
}

// Rounds half up, on the first dropped digit alone, keeping the digits of weight 10^last and
// more.
Decimal RoundHalfUpAt(Decimal d, int last) {
    const int keep = d.point - last;  // digits kept
    if (d.digits.empty() || keep >= static_cast<int>(d.digits.size())) return d;
    const bool up = keep >= 0 && d.digits[keep] >= '5';
    d.digits.resize(std::max(keep, 0));
    if (up) {
        while (!d.digits.empty() && d.digits.back() == '9') d.digits.pop_back();
        if (d.digits.empty()) {
            d.digits = "1";
            d.point = last + 1;
        } else {
            ++d.digits.back();
        }
    }
    if (d.digits.empty()) d.point = 0;
    return d;
}

long double Read(const Decimal& d, bool negative) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const std::string text =
        (negative ? "-0." : "0.") + (d.digits.empty() ? "0" : d.digits) + "e" + std::to_string(d.point);
    return strtold_l(text.c_str(), nullptr, cLocale);
}

// The parts of a notation's text.
struct Parsed {
    bool ok = false;
    std::size_t spaces = 0;
    bool minus = false;
    std::string whole, fraction;  // digits before and after the separator
    bool separator = false;
    bool exponentForm = false;
    int exponent = 0;
    std::size_t exponentDigits = 0;
};

Parsed ParseText(std::string_view t, char separator) {
    Parsed r;
    std::size_t p = 0;
    while (p < t.size() && t[p] == ' ') ++p;
    r.spaces = p;
    if (p < t.size() && t[p] == '-') r.minus = true, ++p;
    while (p < t.size() && t[p] >= '0' && t[p] <= '9') r.whole += t[p++];
    if (p < t.size() && t[p] == separator) {
        r.separator = true;
        ++p;
        while (p < t.size() && t[p] >= '0' && t[p] <= '9') r.fraction += t[p++];
    }
    if (p < t.size() && t[p] == 'E') {
        r.exponentForm = true;
        ++p;
        bool negative = false;
        if (p < t.size() && (t[p] == '+' || t[p] == '-')) negative = t[p++] == '-';
        const std::size_t start = p;
        while (p < t.size() && t[p] >= '0' && t[p] <= '9') r.exponent = r.exponent * 10 + (t[p++] - '0');
        r.exponentDigits = p - start;
        if (negative) r.exponent = -r.exponent;
    }
    r.ok = p == t.size() && !r.whole.empty() && (!r.separator || !r.fraction.empty());
    return r;
}

// The weight 10^k of the text's last non-zero digit (the coarsest rounding that can have given
// the text), or of its last digit when every digit is 0.
int LastDigitWeight(const Parsed& r) {
    const std::string all = r.whole + r.fraction;
    const std::size_t lastNonZero = all.find_last_not_of('0');
    const int lastPosition = static_cast<int>(lastNonZero == std::string::npos ? all.size() - 1 : lastNonZero);
    // the digit at index i of `all` has weight 10^(whole.size() − 1 − i + exponent)
    return static_cast<int>(r.whole.size()) - 1 - lastPosition + r.exponent;
}

std::string SignificantDigits(const Parsed& r) {
    std::string all = r.whole + r.fraction;
    all.erase(0, std::min(all.find_first_not_of('0'), all.size()));
    return all;
}

enum class Kind { FixedField, General, FixedDecimals };

std::string Run(Kind kind, long double v, int a, int b) {
    switch (kind) {
        case Kind::FixedField:
            return UNotation::FixedField(v, a, b);
        case Kind::General:
            return UNotation::General(v, a, b);
        case Kind::FixedDecimals:
            return UNotation::FixedDecimals(v, a, b);
    }
    return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 13) return 0;
    long double raw = 0.0L;
    std::memcpy(&raw, data, 10);
    const Kind kind = static_cast<Kind>(data[10] % 3);
    const char separator = (data[10] & 4) ? ',' : '.';
    const int a = static_cast<std::int8_t>(data[11]);
    const int b = static_cast<std::int8_t>(data[12]);
    Platform::SetDecimalSeparator(separator);
    const char used = kind == Kind::FixedField ? '.' : separator;  // the fixed field: always '.'

    const long double v = Canonical(raw);
    const std::string text = Run(kind, raw, a, b);
    const std::string where = "notation " + std::to_string(static_cast<int>(kind)) + " (" + std::to_string(a) + ", " +
                              std::to_string(b) + ") separator '" + separator + "' of " + Platform::BitsText(raw) +
                              " gave " + Escaped(text);

    FUZZ_CHECK(text == Run(kind, v, a, b),
               where + "; its canonical value " + Platform::BitsText(v) + " gives another text");

    if (!std::isfinite(v)) {
        std::string expected = std::isnan(v) ? "NAN" : (v < 0 ? "-INF" : "INF");
        if (kind == Kind::FixedField && static_cast<int>(expected.size()) < a)
            expected.insert(0, static_cast<std::size_t>(a) - expected.size(), ' ');
        FUZZ_CHECK(text == expected, where);
        return 0;
    }

    const Parsed r = ParseText(text, used);
    FUZZ_CHECK(r.ok, where + " is not of the notation's form");
    const long double magnitude = std::fabs(v);
    bool minusExpected = v < 0;
    int places = -1;  // the reference digits: 18 significant digits
    switch (kind) {
        case Kind::FixedField: {
            FUZZ_CHECK(text.size() >= static_cast<std::size_t>(std::max(a, 0)), where + " is narrower than its field");
            // Spaces only pad to the width; the exponent form writes a space for a plus sign.
            const std::size_t signSpace = r.exponentForm && !r.minus ? 1 : 0;
            FUZZ_CHECK(r.spaces <= signSpace || text.size() == static_cast<std::size_t>(a),
                       where + " is padded beyond its field");
            if (magnitude >= std::ldexp(1.0L, 120)) {
                // [space or -]d.ddd…E±xxxx with width − 8 significant digits, held to 2..18
                FUZZ_CHECK(r.exponentForm && r.exponentDigits == 4 && r.whole.size() == 1 &&
                               static_cast<int>(r.fraction.size()) + 1 == std::clamp(a - 8, 2, 18),
                           where + " is not d.ddd…E±xxxx with its count of digits");
                FUZZ_CHECK(r.minus || r.spaces >= 1, where + " has no room for its sign");
            } else {
                FUZZ_CHECK(!r.exponentForm && static_cast<int>(r.fraction.size()) == std::max(b, 0),
                           where + " does not show its count of decimals");
                if (magnitude < 10) places = 17;
            }
            break;
        }
        case Kind::General: {
            FUZZ_CHECK(r.spaces == 0, where + " has spaces");
            if (magnitude < LDBL_MIN) {
                FUZZ_CHECK(text == "0", where + " should be 0 below the normal range");
                return 0;
            }
            FUZZ_CHECK(static_cast<int>(SignificantDigits(r).size()) <= std::clamp(a, 2, 18),
                       where + " shows more significant digits than its precision");
            if (r.exponentForm)
                FUZZ_CHECK(
                    r.whole.size() == 1 && r.exponentDigits >= static_cast<std::size_t>(b >= 0 && b <= 4 ? b : 0),
                    where + " has a malformed exponent form");
            break;
        }
        case Kind::FixedDecimals: {
            FUZZ_CHECK(r.spaces == 0, where + " has spaces");
            if (!r.exponentForm && SignificantDigits(r).size() <= static_cast<std::size_t>(std::clamp(a, 2, 18)))
                FUZZ_CHECK(static_cast<int>(r.fraction.size()) == std::clamp(b, 0, 18),
                           where + " does not show its count of decimals");
            const std::string digits = SignificantDigits(r);
            if (digits.find_first_not_of('0') == std::string::npos) minusExpected = false;
            break;
        }
    }
    FUZZ_CHECK(r.minus == minusExpected, where + (minusExpected ? " lacks its minus sign" : " has a minus sign"));

    // Parses back to the reference digits rounded at the text's last digit.
    const Decimal reference = RoundHalfUpAt(ReferenceDigits(magnitude, places), LastDigitWeight(r));
    const long double expected = Read(reference, v < 0);
    long double parsed = 0.0L;
    const bool ok = Platform::TextToFloat(text, used, parsed);
    const std::string detail = where + "; the reference rounds to 0." +
                               (reference.digits.empty() ? "0" : reference.digits) + "e" +
                               std::to_string(reference.point);
    if (std::isinf(expected)) {
        FUZZ_CHECK(!ok, detail + ", beyond the range, yet the text parses");
        return 0;
    }
    FUZZ_CHECK(ok, detail + ", but the text does not parse");
    FUZZ_CHECK(std::fabs(parsed) == std::fabs(expected), detail + ", and the text parses to another value");
    return 0;
}
