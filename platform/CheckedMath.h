// Checked extended-precision arithmetic: the elementary functions and the operations that can
// fault, each raising the platform's floating-point error at the step where a trapping FPU
// would, so that no infinity or NaN ever travels on silently.
#pragma once

#include <cmath>
#include <cstddef>
#include <limits>

#include "platform/Errors.h"

static_assert(std::numeric_limits<long double>::digits == 64, "magest needs the 80-bit extended real");

namespace Platform {

// Raises the error of a value that is not finite: an infinity is an overflow, a NaN an invalid
// operation. Out of line, so that the checks below stay small enough to be inlined everywhere.
[[noreturn]] void RaiseNotFinite(long double x);

// x itself when finite; an infinity is an overflow, a NaN an invalid operation.
inline long double Finite(long double x) {
    if (std::isfinite(x)) [[likely]]
        return x;
    RaiseNotFinite(x);
}

// Natural logarithm, rounded to nearest (Platform::ExtLog): ln 0 is a division by zero, a
// negative or NaN argument is invalid.
long double Ln(long double x);
// y[i] = Ln(x[i]) for i < n, bit for bit, the positive finite values taken together
// (ExtLogArray); raises Ln's error of the first value it rejects. y may be x itself.
void LnArray(const long double* x, long double* y, std::size_t n);

// Exponential: a result beyond the extended range is an overflow; underflow passes silently.
long double Exp(long double x);

// Square root: a negative or NaN argument is invalid (−0 gives −0).
long double Sqrt(long double x);

// a / b: a zero divisor is a division by zero (0/0 an invalid operation); an infinite
// quotient is an overflow.
inline long double Div(long double a, long double b) {
    if (b == 0.0L) {
        if (a == 0.0L || std::isnan(a)) throw EInvalidOp();
        throw EZeroDivide();
    }
    return Finite(a / b);
}

}  // namespace Platform
