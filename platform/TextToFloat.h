// Conversion of a cell text to an extended real, by the grammar the data cells follow: spaces,
// an optional sign, digits, optionally the decimal separator and digits, optionally E or e with
// an optional sign and digits (each digit run may be empty, but a digit or the separator must
// come before the exponent), spaces. Nothing else converts: no tabs, no thousands separators,
// no "inf" or "nan", nothing beyond the extended range. The result is the nearest extended value.
// A value below the range converts to its nearest extended value (a denormal or 0), as gradual
// underflow gives. An empty run of exponent digits counts as exponent 0; the separator alone
// (".", "-.") is a number with no digits and converts to a zero, which keeps its sign ("-0" is
// -0.0). On failure the result is false and value is left unchanged.
#pragma once

#include <string_view>

namespace Platform {

// With the decimal separator of the user's regional settings (Platform::DecimalSeparator()).
bool TextToFloat(std::string_view text, long double& value);

// With an explicit decimal separator.
bool TextToFloat(std::string_view text, char decimalSeparator, long double& value);

// The common short decimal alone, read in one pass: an optional sign, digits, optionally the
// separator and digits (a digit on one side at least), nothing else (no spaces, no exponent),
// at most 19 significant digits and 27 after the separator. Its value is TextToFloat's, bit
// for bit. False, with value unchanged, for any other text, which TextToFloat may still convert.
bool ShortDecimalToFloat(std::string_view text, char decimalSeparator, long double& value);

}  // namespace Platform
