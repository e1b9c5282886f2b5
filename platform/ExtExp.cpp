// exp x = 2^q · 2^(j/64) · exp r, with k = 64·q + j the integer nearest to x·64/ln 2 and
// r = x − k·ln2/64. Every step is an extended-precision sum or product; those whose rounding
// would cost accuracy keep their exact error beside them (a head and a tail), so the value before
// the last rounding carries some 2^-88 of relative error instead of the 2^-64 of plain extended
// arithmetic.
#include "platform/ExtExp.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/ExtendedBits.h"

static_assert(std::numeric_limits<long double>::digits == 64, "ExtExp needs the 80-bit extended real");

namespace Platform {
namespace {

#include "platform/ExtExpTable.inc"

// Beyond these arguments e^x is +∞ or 0 in extended (e^11356.53 is the largest extended real,
// e^-11399.5 half the smallest denormal); inside them |k| < 2^21.
constexpr long double kOverflowAbove = 11357.0L;
constexpr long double kZeroBelow = -11401.0L;

// The exponents of the smallest and the largest normal extended real, and 2^q between them.
constexpr int kMinExponent = -16382, kMaxExponent = 16383;
inline long double PowerOfTwo(int q) { return FromBits(std::uint64_t{1} << 63, static_cast<std::uint64_t>(q + 16383)); }

// s + e = a + b exactly (Knuth's two-sum).
inline void TwoSum(long double a, long double b, long double& s, long double& e) {
    s = a + b;
    const long double bb = s - a;
    e = (a - (s - bb)) + (b - bb);
}

// s + e = a + b exactly when |a| ≥ |b| (Dekker's fast two-sum).
inline void FastTwoSum(long double a, long double b, long double& s, long double& e) {
    s = a + b;
    e = b - (s - a);
}

// The halves of a 64-bit significand, 32 bits each (Veltkamp's splitting).
inline void Split(long double a, long double& hi, long double& lo) {
    const long double c = 4294967297.0L * a;  // 2^32 + 1
    hi = c - (c - a);
    lo = a - hi;
}

// p + e = a·b exactly (Dekker's two-product).
inline void TwoProduct(long double a, long double b, long double& p, long double& e) {
    long double ah, al, bh, bl;
    Split(a, ah, al);
    Split(b, bh, bl);
    p = a * b;
    e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
}

}  // namespace

long double ExtExp(long double x) {
    if (x > kOverflowAbove) return std::numeric_limits<long double>::infinity();
    if (x < kZeroBelow) return 0.0L;
    if (x != x) return x;

    // k rounded to the nearest integer (ties to even) by adding and taking away 1.5·2^63, which
    // leaves no fraction bits; the C library's nearbyint costs more than the rest together.
    const long double k = (x * kInvLn2Over64 + 0x1.8p63L) - 0x1.8p63L;
    // r = rHead + rTail: x − k·C1 is exact (both are multiples of the smaller one's ulp and the
    // difference is below 2^-7), k·C1 and k·C2 are exact products.
    long double rHead, rTail;
    TwoSum(x - k * kLn2Over64Hi, -(k * kLn2Over64Mid), rHead, rTail);
    rTail -= k * kLn2Over64Lo;
    TwoSum(rHead, rTail, rHead, rTail);

    // exp r = 1 + r + r²/2 + r³·(1/3! + r·(1/4! + … + r/9!)); |r| ≤ 0.0055 puts the first term left
    // out below 2^-96. r² is exact as a head and a tail; the cubic tail is small enough for plain
    // arithmetic.
    long double poly = kInvFactorial[9];
    for (int n = 8; n >= 3; --n) poly = poly * rHead + kInvFactorial[n];
    const long double cubic = rHead * rHead * rHead * poly;
    long double square, squareTail;
    TwoProduct(rHead, rHead, square, squareTail);
    const long double small = rTail + (rHead * rTail + (0.5L * squareTail + cubic));
    long double h1, l1, h2, l2, eHead, eTail;
    FastTwoSum(1.0L, rHead, h1, l1);
    TwoSum(h1, 0.5L * square, h2, l2);
    FastTwoSum(h2, (l1 + l2) + small, eHead, eTail);

    // × 2^(j/64), head times head exact, the cross terms added to the tail.
    const long long kk = static_cast<long long>(k);
    const int j = static_cast<int>(kk & 63);
    const int q = static_cast<int>((kk - j) / 64);
    long double p, pTail;
    TwoProduct(eHead, kPow2Head[j], p, pTail);
    const long double result = p + (pTail + (eHead * kPow2Tail[j] + eTail * kPow2Head[j]));
    // The last rounding above is the only one of the result: the product by 2^q is exact, unless
    // the result is a denormal, which it rounds once more. Below the smallest normal power of two
    // and above the largest the scaling is done in two steps, the first exact.
    if (q > kMaxExponent) return (result * 2.0L) * PowerOfTwo(q - 1);  // e^x just below the largest value
    if (q >= kMinExponent) return result * PowerOfTwo(q);
    return (result * PowerOfTwo(q - kMinExponent)) * PowerOfTwo(kMinExponent);
}

}  // namespace Platform
