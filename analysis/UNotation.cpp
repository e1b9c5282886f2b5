// The number notations. Each works on the decimal digits of the magnitude: first formed by
// std::to_chars (correctly rounded to nearest), then rounded half up at the digit wanted.
#include "analysis/UNotation.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "platform/Locale.h"

namespace UNotation {

namespace {

// A magnitude as 0.d1 d2 … dn × 10^exponent, d1 ≠ 0 and dn ≠ 0; no digits (and exponent 0)
// is zero.
struct Digits {
    std::string digits;
    int exponent = 0;

    // Digit i (0-based) of the expansion, 0 before the first and after the last.
    char At(int i) const { return i >= 0 && i < static_cast<int>(digits.size()) ? digits[i] : '0'; }
    bool IsZero() const { return digits.empty(); }
};

// The Digits of to_chars's output, "ddd.ddd" or "d.ddde±xx".
Digits FromText(std::string_view text) {
    std::string all;
    int integerCount = 0;
    bool afterPoint = false;
    std::size_t i = 0;
    for (; i < text.size() && text[i] != 'e'; ++i) {
        if (text[i] == '.') {
            afterPoint = true;
        } else {
            all += text[i];
            if (!afterPoint) ++integerCount;
        }
    }
    int exponent = 0;
    if (i < text.size()) {
        ++i;
        if (text[i] == '+') ++i;
        std::from_chars(text.data() + i, text.data() + text.size(), exponent);
    }
    Digits d;
    const std::size_t first = all.find_first_not_of('0');
    if (first == std::string::npos) return d;
    d.digits = all.substr(first, all.find_last_not_of('0') + 1 - first);
    d.exponent = integerCount - static_cast<int>(first) + exponent;
    return d;
}

// The pattern as the FPU reads it. A pseudo-denormal (exponent field 0 with the integer bit
// set), which arithmetic never produces but raw memory can hold, is read with exponent field 1;
// std::to_chars would drop its integer bit.
long double AsTheFpuReadsIt(long double x) {
    unsigned char bytes[sizeof x];
    std::memcpy(bytes, &x, sizeof x);
    if ((bytes[9] & 0x7F) == 0 && bytes[8] == 0 && (bytes[7] & 0x80) != 0) {
        bytes[8] = 1;
        std::memcpy(&x, bytes, sizeof x);
    }
    return x;
}

// The magnitude rounded to nearest at 18 significant digits.
Digits SignificantDigits(long double magnitude) {
    magnitude = AsTheFpuReadsIt(magnitude);
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 17);
    return FromText(std::string_view(buffer, r.ptr - buffer));
}

// The magnitude (below 10) rounded to nearest at 17 decimal places.
Digits DecimalPlaces(long double magnitude) {
    magnitude = AsTheFpuReadsIt(magnitude);
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed, 17);
    return FromText(std::string_view(buffer, r.ptr - buffer));
}

// Keeps `keep` significant digits, rounding half up on the first dropped digit alone; a carry
// out of the first digit gives 1 with the exponent one higher. Nothing kept is zero.
void RoundHalfUp(Digits& d, int keep) {
    if (keep >= static_cast<int>(d.digits.size())) return;
    const bool up = keep >= 0 && d.digits[keep] >= '5';
    d.digits.resize(std::max(keep, 0));
    if (up) {
        while (!d.digits.empty() && d.digits.back() == '9') d.digits.pop_back();
        if (d.digits.empty()) {
            d.digits = "1";
            ++d.exponent;
        } else {
            ++d.digits.back();
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) d.exponent = 0;
}

// The integer part (the first X digits completed with zeros, or a single 0) followed by
// `decimals` digits after the separator, completed with zeros.
std::string FixedText(const Digits& d, int decimals, char separator) {
    std::string text;
    if (d.exponent > 0) {
        for (int i = 0; i < d.exponent; ++i) text += d.At(i);
    } else {
        text = "0";
    }
    if (decimals > 0) {
        text += separator;
        for (int i = 0; i < decimals; ++i) text += d.At(d.exponent + i);
    }
    return text;
}

// Exponent digits with at least minDigits digits (leading zeros), no sign.
std::string ExponentDigits(int magnitude, int minDigits) {
    std::string text = std::to_string(magnitude);
    if (static_cast<int>(text.size()) < minDigits) text.insert(0, minDigits - static_cast<int>(text.size()), '0');
    return text;
}

std::string PadLeft(std::string text, int width) {
    if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
    return text;
}

// The texts for values that the analysis never lets through (it raises an error first).
std::string NotFiniteText(long double value) {
    if (std::isnan(value)) return "NAN";
    return value < 0 ? "-INF" : "INF";
}

}  // namespace

std::string FixedField(long double value, int width, int decimals) {
    if (!std::isfinite(value)) return PadLeft(NotFiniteText(value), width);
    decimals = std::max(decimals, 0);
    const long double magnitude = std::fabs(value);
    std::string text;
    if (magnitude >= std::ldexp(1.0L, 120)) {
        // [space or -]d.ddd…E[+-]xxxx, width − 8 significant digits held to 2..18
        const int significant = std::clamp(width - 8, 2, 18);
        Digits d = SignificantDigits(magnitude);
        RoundHalfUp(d, significant);
        const int exponent = d.exponent - 1;
        text = value < 0 ? "-" : " ";
        text += d.At(0);
        text += '.';
        for (int i = 1; i < significant; ++i) text += d.At(i);
        text += exponent < 0 ? "E-" : "E+";
        text += ExponentDigits(std::abs(exponent), 4);
    } else {
        Digits d = magnitude < 10 ? DecimalPlaces(magnitude) : SignificantDigits(magnitude);
        RoundHalfUp(d, d.exponent + decimals);
        // The sign shows whenever the value is below zero, even if every digit printed is 0;
        // -0.0 is not below zero and prints without one.
        text = (value < 0 ? "-" : "") + FixedText(d, decimals, '.');
    }
    return PadLeft(std::move(text), width);
}

std::string IntegerField(long long value, int width) { return PadLeft(std::to_string(value), width); }

std::string General(long double value, int precision, int digits) {
    if (!std::isfinite(value)) return NotFiniteText(value);
    precision = std::clamp(precision, 2, 18);
    const long double magnitude = std::fabs(value);
    if (magnitude < LDBL_MIN) return "0";  // zero, and anything below the normal range
    Digits d = SignificantDigits(magnitude);
    RoundHalfUp(d, precision);
    const int x = d.exponent;
    const char separator = Platform::DecimalSeparator();
    std::string text = value < 0 ? "-" : "";
    if (x >= -3 && x <= precision) {
        // first X digits (or 0), then the separator and the rest when digits remain
        const int count = static_cast<int>(d.digits.size());
        text += FixedText(d, 0, separator);
        if (count > x) {
            text += separator;
            for (int i = x; i < count; ++i) text += d.At(i);
        }
    } else {
        text += d.digits[0];
        if (d.digits.size() > 1) {
            text += separator;
            text.append(d.digits, 1);
        }
        text += 'E';
        if (x - 1 < 0) text += '-';
        text += ExponentDigits(std::abs(x - 1), digits >= 0 && digits <= 4 ? digits : 0);
    }
    return text;
}

std::string FixedDecimals(long double value, int precision, int decimals) {
    if (!std::isfinite(value)) return NotFiniteText(value);
    precision = std::clamp(precision, 2, 18);
    decimals = std::clamp(decimals, 0, 18);
    const Digits formed = SignificantDigits(std::fabs(value));

    Digits cutToPrecision = formed;
    RoundHalfUp(cutToPrecision, precision);
    if (cutToPrecision.exponent > precision) return General(value, precision, decimals);

    // min(X + D, P) significant digits; X + D < 0 keeps none, and the value counts as zero.
    Digits d = formed;
    RoundHalfUp(d, std::min(formed.exponent + decimals, precision));
    // Only a value that kept a digit shows its sign.
    const std::string sign = value < 0 && !d.IsZero() ? "-" : "";
    return sign + FixedText(d, decimals, Platform::DecimalSeparator());
}

}  // namespace UNotation
