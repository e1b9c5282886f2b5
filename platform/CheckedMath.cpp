#include "platform/CheckedMath.h"

namespace Platform {

long double Ln(long double x) {
    if (std::isnan(x) || x < 0.0L) throw EInvalidOp();
    if (x == 0.0L) throw EZeroDivide();
    return Finite(std::log(x));
}

long double Exp(long double x) {
    if (std::isnan(x)) throw EInvalidOp();
    return Finite(std::exp(x));
}

long double Sqrt(long double x) {
    if (std::isnan(x) || x < 0.0L) throw EInvalidOp();
    return std::sqrt(x);
}

}  // namespace Platform
