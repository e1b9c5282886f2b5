#include "platform/CheckedMath.h"

#include "platform/ExtExp.h"
#include "platform/ExtLog.h"

namespace Platform {

void RaiseNotFinite(long double x) {
    if (std::isnan(x)) throw EInvalidOp();
    throw EOverflow();
}

long double Ln(long double x) {
    if (std::isnan(x) || x < 0.0L) throw EInvalidOp();
    if (x == 0.0L) throw EZeroDivide();
    if (std::isinf(x)) return x;
    // Our own logarithm (the nearest extended value unless ln x lies within 2^-85 of a midpoint,
    // see ExtLog.h), the same bits on every processor; the analysis takes the same one
    // everywhere, in the plain and in the vectorised arithmetic.
    return ExtLog(x);
}

void LnArray(const long double* x, long double* y, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (!(x[i] > 0.0L) || std::isinf(x[i])) {
            for (std::size_t j = 0; j < n; ++j) y[j] = Ln(x[j]);
            return;
        }
    ExtLogArray(x, y, n);
}

long double Exp(long double x) {
    if (std::isnan(x)) throw EInvalidOp();
    return Finite(ExtExp(x));
}

long double Sqrt(long double x) {
    if (std::isnan(x) || x < 0.0L) throw EInvalidOp();
    return std::sqrt(x);
}

}  // namespace Platform
