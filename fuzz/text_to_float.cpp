// Fuzz target: the conversion of a cell text to an extended real (Platform::TextToFloat), with
// the full stop or the comma as the decimal separator (the first byte chooses).
//
// Properties, besides the absence of crashes and hangs:
// - a conversion that succeeds gives a finite value;
// - it succeeds exactly when the text follows the cell grammar (checked here by a separate
//   matcher) and the value lies inside the extended range;
// - its value is, bit for bit (the sign of a zero included), glibc's strtold in the "C" locale
//   of the same number written plainly ([-]digits.digitsE[-]digits);
// - a failed conversion leaves the value as it was.
#include <locale.h>
#include <stdlib.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "platform/ExtendedBits.h"
#include "platform/TextToFloat.h"

namespace {

using FuzzSupport::Escaped;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number of the text in strtold's plain form, or empty when the text is not of the cell
// grammar: spaces, [+|-], digits, [separator digits], [E|e [+|-] digits], spaces; a digit or
// the separator before the exponent; an empty run of exponent digits is exponent 0.
std::string PlainForm(std::string_view t, char separator) {
    std::size_t p = 0;
    const auto digits = [&] {
        const std::size_t start = p;
        while (p < t.size() && IsDigit(t[p])) ++p;
        return std::string(t.substr(start, p - start));
    };
    while (p < t.size() && t[p] == ' ') ++p;
    std::string plain;
    if (p < t.size() && (t[p] == '+' || t[p] == '-')) plain += t[p++];
    const std::string whole = digits();
    bool point = false;
    std::string fraction;
    if (p < t.size() && t[p] == separator) {
        point = true;
        ++p;
        fraction = digits();
    }
    if (whole.empty() && !point) return "";
    plain += (whole.empty() ? "0" : whole) + "." + fraction + "e";
    std::string exponent = "0";
    if (p < t.size() && (t[p] == 'e' || t[p] == 'E')) {
        ++p;
        if (p < t.size() && (t[p] == '+' || t[p] == '-')) plain += t[p++];
        exponent += digits();
    }
    plain += exponent;
    while (p < t.size() && t[p] == ' ') ++p;
    if (p != t.size()) return "";
    return plain;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const char separator = (data[0] & 1) ? ',' : '.';
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string where = Escaped(text) + " with separator '" + separator + "'";

    const long double sentinel = 12345.678L;
    long double value = sentinel;
    const bool ok = Platform::TextToFloat(text, separator, value);

    std::string plain = PlainForm(text, separator);
    if (plain.empty()) {
        FUZZ_CHECK(!ok, where + " converted although it is not of the grammar");
        FUZZ_CHECK(Platform::SameBits(value, sentinel), where + " failed but changed the value");
        return 0;
    }
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const long double reference = strtold_l(plain.c_str(), nullptr, cLocale);
    if (std::isinf(reference)) {
        FUZZ_CHECK(!ok, where + " converted although it lies beyond the extended range");
        FUZZ_CHECK(Platform::SameBits(value, sentinel), where + " failed but changed the value");
        return 0;
    }
    FUZZ_CHECK(ok, where + " did not convert (plain form " + plain + ")");
    FUZZ_CHECK(std::isfinite(value), where + " converted to a value that is not finite");
    FUZZ_CHECK(Platform::SameBits(value, reference), where + " differs from strtold of " + plain);
    return 0;
}
