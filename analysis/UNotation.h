// The number notations: the ways the system turns an extended real into text. Each first forms
// the decimal digits of the magnitude rounded to nearest (18 significant digits, or 17 decimal
// places for magnitudes below 10 in the fixed field notation) and then rounds that digit string
// half up at the digit wanted, deciding on the first dropped digit alone.
//
// The analysis raises an error before a NaN or an infinity could reach a notation; should one
// arrive all the same, it is written "NAN", "INF" or "-INF" (padded to width in the fixed field).
#pragma once

#include <string>

namespace UNotation {

// value:width:decimals — the fixed field notation of the report. Always a full stop; padded
// with spaces on the left to width, never cut; magnitudes of 2^120 and more in scientific form.
// A minus sign whenever value < 0, even when every digit printed is 0; -0.0 is not below zero
// and prints without a sign. Negative decimals count as 0.
std::string FixedField(long double value, int width, int decimals);

// An integer right-aligned in a field of width characters, never cut.
std::string IntegerField(long long value, int width);

// The general notation with precision P and exponent digits D, with the decimal separator of
// the user's regional settings. P is held to 2..18; a D outside 0..4 counts as 0.
std::string General(long double value, int precision, int digits);

// The fixed-decimals notation with precision P and D decimals (the graph's labels), with the
// decimal separator of the user's regional settings. P is held to 2..18 and D to 0..18; a
// magnitude with more than P integer digits falls back to the general notation.
std::string FixedDecimals(long double value, int precision, int decimals);

}  // namespace UNotation
