// Conversion of a cell text to an extended real, by the grammar the data cells follow: spaces,
// an optional sign, digits, optionally the decimal separator and digits, optionally E or e with
// an optional sign and digits (each digit run may be empty, but a digit or the separator must
// come before the exponent), spaces. Nothing else converts: no tabs, no thousands separators,
// no "inf" or "nan", nothing beyond the extended range. The result is the nearest extended value.
#pragma once

#include <string_view>

namespace Platform {

// With the decimal separator of the user's regional settings (Platform::DecimalSeparator()).
bool TextToFloat(std::string_view text, long double& value);

// With an explicit decimal separator.
bool TextToFloat(std::string_view text, char decimalSeparator, long double& value);

}  // namespace Platform
