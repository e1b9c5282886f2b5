// The extended-precision logarithm on four paths that share one piece of arithmetic
// (ExtLogKernel.inc): portable scalar code, scalar code with fused multiply-add, and AVX2 and
// AVX-512 code for four and eight arguments at a time. The vector code is compiled for its
// instruction set by target pragmas on its own functions only (the rest of the build keeps its
// flags) and chosen at run time from what the processor reports.
//
// Identical results on every path rest on three facts: every operation other than the exact
// product error is the same IEEE double operation in the same order (no contraction:
// -ffp-contract=off, fused multiply-add written out only for the exact error); the exact error of
// a product is the same whether a fused multiply-add or Dekker's splitting computes it; and the
// last step, the correctly rounded sum of three doubles (ties broken by the smallest), is done
// from the bits in the vector paths and in the x87 unit in the scalar ones, which are two ways to
// the same uniquely defined value.
#include "platform/ExtLog.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/ExtendedBits.h"

// The vector and FMA paths need x86-64 and GCC's per-function target pragmas; elsewhere only the
// portable path is built.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#define MAGEST_EXTLOG_X86 1
#else
#define MAGEST_EXTLOG_X86 0
#endif

static_assert(std::numeric_limits<long double>::digits == 64, "ExtLog needs the 80-bit extended real");
static_assert(sizeof(long double) == 16, "ExtLog reads extended reals in 16-byte slots");
static_assert(std::numeric_limits<double>::is_iec559, "ExtLog needs IEEE doubles");

namespace Platform {
namespace {

#include "platform/ExtLogTable.inc"

// The 64-bit significand and the 16-bit sign-and-exponent of an extended real, and back.
inline void Decode(long double x, std::uint64_t& sig, std::uint64_t& se) { ToBits(x, sig, se); }
inline long double Encode(std::uint64_t sig, std::uint64_t se) { return FromBits(sig, se); }

// A denormal's significand shifted up to its leading bit, with the biased exponent it then has
// (1 minus the shift, possibly below 1; it wraps as an unsigned number). A zero stays zero.
inline void NormaliseDenormal(std::uint64_t& sig, std::uint64_t& bexp) {
    const int shift = sig != 0 ? __builtin_clzll(sig) : 0;
    sig <<= shift;
    bexp = 1 - static_cast<std::uint64_t>(shift);
}

// The scalar paths' last step: hi + lo + lo2 rounded to the nearest extended value, the same value
// as RoundToExtended gives, but cheaper one at a time. The x87 unit rounds h + l correctly (with
// its precision control at extended, as the program sets it) and gives its exact rounding error
// err; h + l was a tie exactly when err ≠ 0 and r + 2·err is the other neighbour, that is when
// (r + 2·err) − r = 2·err (otherwise 2·err is less than the spacing at r and r + 2·err rounds
// to r or to a neighbour). On a tie, lo2 beyond the midpoint moves the result to that neighbour.
inline long double AddInX87(double hi, double lo, double lo2) {
    const long double h = hi;
    const long double l = lo;
    const long double r = h + l;
    const long double err = (h - r) + l;
    const long double twice = err + err;
    const long double r2 = r + twice;
    if (r2 - r == twice && err != 0.0L && lo2 != 0.0 && (lo2 > 0.0) == (err > 0.0L)) [[unlikely]]
        return r2;
    return r;
}

// Scalar operations common to the two scalar paths.
#define MAGEST_EXTLOG_SCALAR_OPS                                                           \
    using D = double;                                                                      \
    using U = std::uint64_t;                                                               \
    using M = std::uint64_t; /* all ones or zero, chosen by bit operations: no branches */ \
    inline D Dup(double v) { return v; }                                                   \
    inline U DupU(std::uint64_t v) { return v; }                                           \
    inline D AsD(U v) {                                                                    \
        D d;                                                                               \
        std::memcpy(&d, &v, 8);                                                            \
        return d;                                                                          \
    }                                                                                      \
    inline U AsU(D d) {                                                                    \
        U v;                                                                               \
        std::memcpy(&v, &d, 8);                                                            \
        return v;                                                                          \
    }                                                                                      \
    template <int n>                                                                       \
    inline U Srl(U v) {                                                                    \
        return v >> n;                                                                     \
    }                                                                                      \
    template <int n>                                                                       \
    inline U Sll(U v) {                                                                    \
        return v << n;                                                                     \
    }                                                                                      \
    inline U And(U a, U b) { return a & b; }                                               \
    inline U Or(U a, U b) { return a | b; }                                                \
    inline U Xor(U a, U b) { return a ^ b; }                                               \
    inline U AddU(U a, U b) { return a + b; }                                              \
    inline U SubU(U a, U b) { return a - b; }                                              \
    inline M EqU(U a, U b) { return 0 - static_cast<M>(a == b); }                          \
    inline M NegU(U a) { return 0 - (a >> 63); }                                           \
    inline M EqD(D a, D b) { return 0 - static_cast<M>(a == b); }                          \
    inline M GtD(D a, D b) { return 0 - static_cast<M>(a > b); }                           \
    inline M AndM(M a, M b) { return a & b; }                                              \
    inline M OrM(M a, M b) { return a | b; }                                               \
    inline bool AnyM(M a) { return a != 0; }                                               \
    inline U SelectU(M m, U a, U b) { return (a & m) | (b & ~m); }                         \
    inline D Gather(const double* table, U j) { return table[j]; }                         \
    /* ln x for one positive finite argument. */                                           \
    inline long double LogOne(long double x) {                                             \
        std::uint64_t sig, se;                                                             \
        Decode(x, sig, se);                                                                \
        std::uint64_t bexp = se & 0x7FFF;                                                  \
        if (bexp == 0) [[unlikely]]                                                        \
            NormaliseDenormal(sig, bexp);                                                  \
        double hi, lo, lo2;                                                                \
        LogParts(sig, bexp, hi, lo, lo2);                                                  \
        return AddInX87(hi, lo, lo2);                                                      \
    }

// Portable path: the exact product error by Dekker's splitting (Veltkamp split at 2^27 + 1).
namespace portable {
inline void LogParts(std::uint64_t sig, std::uint64_t bexp, double& hi, double& lo, double& lo2);
inline void RoundToExtended(double hi, double lo, double lo2, std::uint64_t& sig, std::uint64_t& se);
inline double TwoProdErr(double a, double b, double p) {
    constexpr double kSplit = 0x1p27 + 1.0;
    const double ca = kSplit * a;
    const double ah = ca - (ca - a);
    const double al = a - ah;
    const double cb = kSplit * b;
    const double bh = cb - (cb - b);
    const double bl = b - bh;
    return al * bl - (((p - ah * bh) - al * bh) - ah * bl);
}
MAGEST_EXTLOG_SCALAR_OPS
#include "platform/ExtLogKernel.inc"
}  // namespace portable

}  // namespace

#if MAGEST_EXTLOG_X86
#pragma GCC push_options
#pragma GCC target("fma")
namespace {
// Scalar path with the processor's fused multiply-add for the exact product error.
namespace fma1 {
inline void LogParts(std::uint64_t sig, std::uint64_t bexp, double& hi, double& lo, double& lo2);
inline void RoundToExtended(double hi, double lo, double lo2, std::uint64_t& sig, std::uint64_t& se);
inline double TwoProdErr(double a, double b, double p) { return __builtin_fma(a, b, -p); }
MAGEST_EXTLOG_SCALAR_OPS
#include "platform/ExtLogKernel.inc"

long double Log(long double x) { return LogOne(x); }

void Array(const long double* x, long double* y, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) y[i] = LogOne(x[i]);
}
}  // namespace fma1
}  // namespace
#pragma GCC pop_options

#pragma GCC push_options
#pragma GCC target("avx2,fma")
namespace {
// Four arguments at a time in 256-bit registers.
namespace avx2 {
using D = __m256d;
using U = __m256i;
using M = __m256i;
inline D Dup(double v) { return _mm256_set1_pd(v); }
inline U DupU(std::uint64_t v) { return _mm256_set1_epi64x(static_cast<long long>(v)); }
inline D AsD(U v) { return _mm256_castsi256_pd(v); }
inline U AsU(D d) { return _mm256_castpd_si256(d); }
template <int n>
inline U Srl(U v) {
    return _mm256_srli_epi64(v, n);
}
template <int n>
inline U Sll(U v) {
    return _mm256_slli_epi64(v, n);
}
inline U And(U a, U b) { return _mm256_and_si256(a, b); }
inline U Or(U a, U b) { return _mm256_or_si256(a, b); }
inline U Xor(U a, U b) { return _mm256_xor_si256(a, b); }
inline U AddU(U a, U b) { return _mm256_add_epi64(a, b); }
inline U SubU(U a, U b) { return _mm256_sub_epi64(a, b); }
inline M EqU(U a, U b) { return _mm256_cmpeq_epi64(a, b); }
inline M NegU(U a) { return _mm256_cmpgt_epi64(_mm256_setzero_si256(), a); }
inline M EqD(D a, D b) { return _mm256_castpd_si256(_mm256_cmp_pd(a, b, _CMP_EQ_OQ)); }
inline M GtD(D a, D b) { return _mm256_castpd_si256(_mm256_cmp_pd(a, b, _CMP_GT_OQ)); }
inline M AndM(M a, M b) { return _mm256_and_si256(a, b); }
inline M OrM(M a, M b) { return _mm256_or_si256(a, b); }
inline bool AnyM(M a) { return !_mm256_testz_si256(a, a); }
inline U SelectU(M m, U a, U b) { return _mm256_blendv_epi8(b, a, m); }
// Four loads put together rather than the gather instruction, which is slower on some
// processors; the same bits either way.
inline D Gather(const double* table, U j) {
    alignas(32) std::uint64_t index[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(index), j);
    return _mm256_set_pd(table[index[3]], table[index[2]], table[index[1]], table[index[0]]);
}
inline D TwoProdErr(D a, D b, D p) { return _mm256_fmsub_pd(a, b, p); }
#include "platform/ExtLogKernel.inc"

// The logarithms of the four arguments loaded as v0 = x[0..1] and v1 = x[2..3], as the words to
// store at y (w0) and at y + 2 (w1); false where one of them is a denormal. The lanes run in the
// order 0, 2, 1, 3 between the unpackings, which undo each other.
inline bool LogOfLoads(U v0, U v1, U& w0, U& w1) {
    U sig = _mm256_unpacklo_epi64(v0, v1);
    const U bexp = And(_mm256_unpackhi_epi64(v0, v1), DupU(0x7FFF));
    if (AnyM(EqU(bexp, DupU(0)))) [[unlikely]]
        return false;
    D hi, lo, lo2;
    LogParts(sig, bexp, hi, lo, lo2);
    U se;
    RoundToExtendedFast(hi, lo, lo2, sig, se);
    w0 = _mm256_unpacklo_epi64(sig, se);
    w1 = _mm256_unpackhi_epi64(sig, se);
    return true;
}

// x[0..3] to y[0..3]; a block with a denormal one argument at a time (the same arithmetic). Kept
// out of line, which keeps the loop small.
__attribute__((noinline)) void Block(const long double* x, long double* y) {
    U w0, w1;
    if (!LogOfLoads(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(x)),
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + 2)), w0, w1)) {
        for (int i = 0; i < 4; ++i) y[i] = fma1::Log(x[i]);
        return;
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(y), w0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(y + 2), w1);
}

// x[0..count−1] to y[0..count−1] for count < 4, loaded and stored under masks (the other lanes
// take ln 1) rather than copied through a buffer, whose 10-byte stores the vector loads cannot
// take over.
__attribute__((noinline)) void PartialBlock(const long double* x, long double* y, std::size_t count) {
    // The 64-bit words of the first `count` arguments (two words each) in x[0..1] and x[2..3].
    const U word = _mm256_set_epi64x(3, 2, 1, 0), words = DupU(2 * count);
    const U m0 = _mm256_cmpgt_epi64(words, word), m1 = _mm256_cmpgt_epi64(words, AddU(word, DupU(4)));
    const U one = _mm256_set_epi64x(0x3FFF, 1LL << 63, 0x3FFF, 1LL << 63);
    const auto* from = reinterpret_cast<const long long*>(x);
    U w0, w1;
    if (!LogOfLoads(SelectU(m0, _mm256_maskload_epi64(from, m0), one),
                    SelectU(m1, _mm256_maskload_epi64(from + 4, m1), one), w0, w1)) {
        for (std::size_t i = 0; i < count; ++i) y[i] = fma1::Log(x[i]);
        return;
    }
    auto* to = reinterpret_cast<long long*>(y);
    _mm256_maskstore_epi64(to, m0, w0);
    _mm256_maskstore_epi64(to + 4, m1, w1);
}

void Array(const long double* x, long double* y, std::size_t n) {
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) Block(x + i, y + i);
    if (i < n) PartialBlock(x + i, y + i, n - i);
}

#include "platform/QuickLogKernel.inc"

// Zero, denormal, negative, infinite and NaN arguments, which QuickLog does not take, go to the
// C library's logarithm with the rest of their block of four.
void QuickArray(const double* x, double* y, std::size_t n) {
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const U bits = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + i));
        const U biased = Srl<52>(bits);  // with the sign bit: 1..2046 for positive normal doubles
        if (AnyM(OrM(EqU(biased, DupU(0)), _mm256_cmpgt_epi64(biased, DupU(2046))))) [[unlikely]] {
            for (std::size_t k = i; k < i + 4; ++k) y[k] = std::log(x[k]);
            continue;
        }
        _mm256_storeu_pd(y + i, QuickLog(bits));
    }
    for (; i < n; ++i) y[i] = std::log(x[i]);
}
}  // namespace avx2
}  // namespace
#pragma GCC pop_options

#pragma GCC push_options
#pragma GCC target("avx512f,avx512cd")
// GCC 12's AVX-512 intrinsics start some results from a deliberately undefined register, which
// its own uninitialised-value warnings then report.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
namespace {
// Eight arguments at a time in 512-bit registers.
namespace avx512 {
using D = __m512d;
using U = __m512i;
using M = __mmask8;
inline D Dup(double v) { return _mm512_set1_pd(v); }
inline U DupU(std::uint64_t v) { return _mm512_set1_epi64(static_cast<long long>(v)); }
inline D AsD(U v) { return _mm512_castsi512_pd(v); }
inline U AsU(D d) { return _mm512_castpd_si512(d); }
template <int n>
inline U Srl(U v) {
    return _mm512_srli_epi64(v, n);
}
template <int n>
inline U Sll(U v) {
    return _mm512_slli_epi64(v, n);
}
inline U And(U a, U b) { return _mm512_and_si512(a, b); }
inline U Or(U a, U b) { return _mm512_or_si512(a, b); }
inline U Xor(U a, U b) { return _mm512_xor_si512(a, b); }
inline U AddU(U a, U b) { return _mm512_add_epi64(a, b); }
inline U SubU(U a, U b) { return _mm512_sub_epi64(a, b); }
inline M EqU(U a, U b) { return _mm512_cmpeq_epi64_mask(a, b); }
inline M NegU(U a) { return _mm512_cmplt_epi64_mask(a, _mm512_setzero_si512()); }
inline M EqD(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_EQ_OQ); }
inline M GtD(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_GT_OQ); }
inline M AndM(M a, M b) { return static_cast<M>(a & b); }
inline M OrM(M a, M b) { return static_cast<M>(a | b); }
inline bool AnyM(M a) { return a != 0; }
inline U SelectU(M m, U a, U b) { return _mm512_mask_blend_epi64(m, b, a); }
inline D Gather(const double* table, U j) { return _mm512_i64gather_pd(j, table, 8); }
// The 64-bit words of the first `count` extended reals (two words each) among x[0..3], and among
// x[4..7].
inline M LowWords(std::size_t count) { return count >= 4 ? M{0xFF} : static_cast<M>((1u << (2 * count)) - 1); }
inline M HighWords(std::size_t count) { return LowWords(count > 4 ? count - 4 : 0); }
inline D TwoProdErr(D a, D b, D p) { return _mm512_fmsub_pd(a, b, p); }
#include "platform/ExtLogKernel.inc"

// y[k] = ln of the eight normalised arguments (sig, bexp), lanes in the order of Block, for the
// k of the first `count` (all eight by default).
inline void LogInto(U sig, U bexp, long double* y, std::size_t count = 8) {
    D hi, lo, lo2;
    LogParts(sig, bexp, hi, lo, lo2);
    U se;
    RoundToExtendedFast(hi, lo, lo2, sig, se);
    if (count == 8) {
        _mm512_storeu_si512(y, _mm512_unpacklo_epi64(sig, se));
        _mm512_storeu_si512(y + 4, _mm512_unpackhi_epi64(sig, se));
        return;
    }
    // Each result fills two 64-bit words: significand, then sign and exponent.
    _mm512_mask_storeu_epi64(y, LowWords(count), _mm512_unpacklo_epi64(sig, se));
    _mm512_mask_storeu_epi64(y + 4, HighWords(count), _mm512_unpackhi_epi64(sig, se));
}

// The eight arguments loaded as v0 = x[0..3] and v1 = x[4..7], as normalised (sig, bexp) in the
// lanes' order 0, 4, 1, 5, 2, 6, 3, 7 that the unpackings give.
inline void Unpack(U v0, U v1, U& sig, U& bexp) {
    sig = _mm512_unpacklo_epi64(v0, v1);
    bexp = And(_mm512_unpackhi_epi64(v0, v1), DupU(0x7FFF));
    // Denormals: shift the significand up to its leading bit; the exponent becomes 1 − shift.
    const M denormal = EqU(bexp, DupU(0));
    if (denormal) [[unlikely]] {
        const U shift = _mm512_lzcnt_epi64(sig);
        sig = _mm512_mask_sllv_epi64(sig, denormal, sig, shift);
        bexp = _mm512_mask_sub_epi64(bexp, denormal, DupU(1), shift);
    }
}

// x[0..7] to y[0..7]. Kept out of line, which keeps the loop small.
__attribute__((noinline)) void Block(const long double* x, long double* y) {
    U sig, bexp;
    Unpack(_mm512_loadu_si512(x), _mm512_loadu_si512(x + 4), sig, bexp);
    LogInto(sig, bexp, y);
}

// x[0..count−1] to y[0..count−1] for count < 8, loaded and stored under masks (the other lanes
// take ln 1), not copied through a buffer, whose 10-byte stores the 64-byte loads cannot take
// over.
__attribute__((noinline)) void PartialBlock(const long double* x, long double* y, std::size_t count) {
    const U one = _mm512_set_epi64(0x3FFF, 1LL << 63, 0x3FFF, 1LL << 63, 0x3FFF, 1LL << 63, 0x3FFF, 1LL << 63);
    U sig, bexp;
    Unpack(_mm512_mask_loadu_epi64(one, LowWords(count), x), _mm512_mask_loadu_epi64(one, HighWords(count), x + 4), sig,
           bexp);
    LogInto(sig, bexp, y, count);
}

// The value c that DifferencesBlock takes from its arguments: |c|'s significand and biased
// exponent in every lane, and c itself for the blocks that go through the x87 unit.
struct TSubtrahend {
    long double value;
    U sig, bexp;
    bool negative;
};

// c as DifferencesBlock takes it; false where c is zero or not normal, whose differences the
// x87 unit forms.
inline bool MakeSubtrahend(long double c, TSubtrahend& sub) {
    std::uint64_t sig, se;
    Decode(c, sig, se);
    const std::uint64_t bexp = se & 0x7FFF;
    sub = {c, DupU(sig), DupU(bexp), (se & 0x8000) != 0};
    return bexp != 0 && bexp != 0x7FFF;
}

// (sig, bexp) of x[k] − c for k < 8, each rounded to extended (to nearest, ties to even) as the
// x87 subtraction rounds it, in the lanes' order of Block; c normal and nonzero, every x[k] − c
// positive and finite. False where a lane leaves this to the x87 unit: an argument that is not a
// positive normal number, a difference outside the normal range, or one that cancels beyond 64
// bits.
//
// The operand with the smaller exponent (c where c > 0) is aligned to the other in a 128-bit
// window: its bits above the window's low word (`bHi`), in it (`bLo`), and whether any lie below
// it (`lost`). For c > 0 that part is subtracted from x, one unit more where bits were lost, so
// that the exact difference lies strictly above the window's value by less than a unit; for
// c < 0 it is added, and the exact sum lies above the window by less than a unit where bits were
// lost. Either way the window holds at least 62 bits below the rounding position once the
// result is normalised, so those bits and `lost` decide the rounding.
inline bool DifferencesBlock(const long double* x, const TSubtrahend& c, U& sig, U& bexp) {
    const U v0 = _mm512_loadu_si512(x);
    const U v1 = _mm512_loadu_si512(x + 4);
    const U xs = _mm512_unpacklo_epi64(v0, v1);
    const U xse = _mm512_unpackhi_epi64(v0, v1);
    const U xe = And(xse, DupU(0x7FFF));
    M fallback = OrM(EqU(xe, DupU(0)), _mm512_test_epi64_mask(xse, DupU(0x8000)));  // x ≤ 0 or not normal
    // a: the operand with the larger exponent (x where c > 0: x > c), b the other.
    const M xLarger = _mm512_cmpge_epu64_mask(xe, c.bexp);
    const U aSig = c.negative ? SelectU(xLarger, xs, c.sig) : xs;
    const U bSig = c.negative ? SelectU(xLarger, c.sig, xs) : c.sig;
    const U aExp = c.negative ? SelectU(xLarger, xe, c.bexp) : xe;
    const U sh = c.negative ? SelectU(xLarger, SubU(xe, c.bexp), SubU(c.bexp, xe)) : SubU(xe, c.bexp);
    if (!c.negative)  // x > c is this path's premise: the exponents tell where they differ
        fallback =
            OrM(OrM(fallback, static_cast<M>(~xLarger)), _mm512_mask_cmple_epu64_mask(EqU(xe, c.bexp), xs, c.sig));
    // Shift counts of 64 or more (negative ones wrap to such) give 0.
    const U bHi = _mm512_srlv_epi64(bSig, sh);
    const U bLo = Or(_mm512_sllv_epi64(bSig, SubU(DupU(64), sh)), _mm512_srlv_epi64(bSig, SubU(sh, DupU(64))));
    const M lost = OrM(_mm512_test_epi64_mask(_mm512_sllv_epi64(bSig, SubU(DupU(128), sh)), DupU(~0ULL)),
                       _mm512_cmpge_epu64_mask(sh, DupU(128)));
    U hi, lo, e;
    M rest = lost;
    if (!c.negative) {
        // x − b: bLo < 2^63 wherever bits were lost (then sh > 64), so adding the unit cannot carry.
        const U sub = _mm512_mask_add_epi64(bLo, lost, bLo, DupU(1));
        const U rLo = SubU(DupU(0), sub);
        const U rHi =
            _mm512_mask_sub_epi64(SubU(xs, bHi), _mm512_test_epi64_mask(sub, DupU(~0ULL)), SubU(xs, bHi), DupU(1));
        fallback = OrM(fallback, EqU(rHi, DupU(0)));
        const U lz = _mm512_lzcnt_epi64(rHi);
        hi = Or(_mm512_sllv_epi64(rHi, lz), _mm512_srlv_epi64(rLo, SubU(DupU(64), lz)));
        lo = _mm512_sllv_epi64(rLo, lz);
        e = SubU(aExp, lz);
    } else {
        // a + b, shifted down a place where it carries out of 64 bits.
        const U rHi = AddU(aSig, bHi);
        // (Only gaps below 64 carry, where bLo's lowest bit is 0: nothing is lost by the shift.)
        const M carry = _mm512_cmplt_epu64_mask(rHi, aSig);
        hi = SelectU(carry, Or(Srl<1>(rHi), DupU(1ULL << 63)), rHi);
        lo = SelectU(carry, Or(Srl<1>(bLo), Sll<63>(rHi)), bLo);
        e = _mm512_mask_add_epi64(aExp, carry, aExp, DupU(1));
    }
    // Round to nearest, ties to even; a significand that rounds up past 64 bits becomes 2^63 with
    // the exponent one higher.
    rest = OrM(rest, _mm512_test_epi64_mask(lo, DupU(~0ULL >> 1)));
    const M up = AndM(NegU(lo), OrM(rest, _mm512_test_epi64_mask(hi, DupU(1))));
    hi = _mm512_mask_add_epi64(hi, up, hi, DupU(1));
    const M wrapped = AndM(up, EqU(hi, DupU(0)));
    hi = _mm512_mask_mov_epi64(hi, wrapped, DupU(1ULL << 63));
    e = _mm512_mask_add_epi64(e, wrapped, e, DupU(1));
    // Exponents 1 .. 32766 only (below 1 the value would be a denormal: e wraps above 32766).
    fallback = OrM(fallback, _mm512_cmpgt_epu64_mask(SubU(e, DupU(1)), DupU(32765)));
    sig = hi;
    bexp = e;
    return !AnyM(fallback);
}

// y[k] = ExtLog(x[k] − c) for k < 8 (c as in DifferencesBlock).
__attribute__((noinline)) void LogDifferencesBlock(const long double* x, const TSubtrahend& c, long double* y) {
    U sig, bexp;
    if (!DifferencesBlock(x, c, sig, bexp)) [[unlikely]] {
        long double d[8];
        for (int k = 0; k < 8; ++k) d[k] = x[k] - c.value;
        Block(d, y);
        return;
    }
    LogInto(sig, bexp, y);
}

// The differences themselves, for the tests (ExtLogDetail::Differences).
void DifferencesArray(const long double* x, long double c, long double* d, std::size_t n) {
    TSubtrahend sub;
    const bool vector = MakeSubtrahend(c, sub);
    std::size_t i = 0;
    for (; vector && i + 8 <= n; i += 8) {
        U sig, bexp;
        if (!DifferencesBlock(x + i, sub, sig, bexp)) {
            for (int k = 0; k < 8; ++k) d[i + k] = x[i + k] - c;
            continue;
        }
        _mm512_storeu_si512(d + i, _mm512_unpacklo_epi64(sig, bexp));
        _mm512_storeu_si512(d + i + 4, _mm512_unpackhi_epi64(sig, bexp));
    }
    for (; i < n; ++i) d[i] = x[i] - c;
}

// ExtLogOfDifferences eight at a time: the differences of the whole blocks formed in the vector
// registers, the rest's (and every block's where c is zero or not normal) through the x87 unit.
void LogDifferencesArray(const long double* x, long double c, long double* y, std::size_t n) {
    TSubtrahend sub;
    std::size_t i = 0;
    if (MakeSubtrahend(c, sub))
        for (; i + 8 <= n; i += 8) LogDifferencesBlock(x + i, sub, y + i);
    for (; i < n; i += 8) {
        const std::size_t m = std::min<std::size_t>(8, n - i);
        long double d[8];
        for (std::size_t k = 0; k < m; ++k) d[k] = x[i + k] - c;
        if (m == 8)
            Block(d, y + i);
        else
            PartialBlock(d, y + i, m);
    }
}

#include "platform/QuickLogKernel.inc"

// Blocks with an argument QuickLog does not take go to the C library's logarithm, as in AVX2.
void QuickArray(const double* x, double* y, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const U bits = _mm512_loadu_si512(x + i);
        const U biased = Srl<52>(bits);  // with the sign bit: 1..2046 for positive normal doubles
        if (AnyM(OrM(EqU(biased, DupU(0)), _mm512_cmpgt_epu64_mask(biased, DupU(2046))))) [[unlikely]] {
            for (std::size_t k = i; k < i + 8; ++k) y[k] = std::log(x[k]);
            continue;
        }
        _mm512_storeu_pd(y + i, QuickLog(bits));
    }
    if (i < n) avx2::QuickArray(x + i, y + i, n - i);
}

void Array(const long double* x, long double* y, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) Block(x + i, y + i);
    if (i < n) PartialBlock(x + i, y + i, n - i);
}
}  // namespace avx512
}  // namespace
#pragma GCC diagnostic pop
#pragma GCC pop_options
#endif  // MAGEST_EXTLOG_X86

namespace {

void PortableArray(const long double* x, long double* y, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) y[i] = portable::LogOne(x[i]);
}

// What the processor offers, asked once.
struct Features {
    bool fma = false;
    bool avx2 = false;
    bool avx512 = false;
    Features() {
#if MAGEST_EXTLOG_X86
        __builtin_cpu_init();
        fma = __builtin_cpu_supports("fma");
        avx2 = fma && __builtin_cpu_supports("avx2");
        avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512cd");
#endif
    }
};

const Features& Cpu() {
    static const Features features;
    return features;
}

using ArrayFn = void (*)(const long double*, long double*, std::size_t);

ArrayFn ArrayFor(ExtLogPath path) {
    switch (path) {
#if MAGEST_EXTLOG_X86
        case ExtLogPath::Fma:
            return fma1::Array;
        case ExtLogPath::Avx2:
            return avx2::Array;
        case ExtLogPath::Avx512:
            return avx512::Array;
#endif
        default:
            return PortableArray;
    }
}

ArrayFn BestArray() {
    if (Cpu().avx512) return ArrayFor(ExtLogPath::Avx512);
    if (Cpu().avx2) return ArrayFor(ExtLogPath::Avx2);
    if (Cpu().fma) return ArrayFor(ExtLogPath::Fma);
    return PortableArray;
}

}  // namespace

namespace {

long double PortableLog(long double x) { return portable::LogOne(x); }

using ScalarFn = long double (*)(long double);

ScalarFn BestScalar() {
#if MAGEST_EXTLOG_X86
    if (Cpu().fma) return fma1::Log;
#endif
    return PortableLog;
}

// Chosen during static initialisation, so that a call needs no guard; a call made before that
// (from another file's static initialisation) finds the portable path, which gives the same bits.
ScalarFn const scalarLog = BestScalar();

}  // namespace

long double ExtLog(long double x) { return scalarLog != nullptr ? scalarLog(x) : PortableLog(x); }

void ExtLogArray(const long double* x, long double* y, std::size_t n) {
    static const ArrayFn best = BestArray();
    best(x, y, n);
}

void QuickLogArrayOn(ExtLogPath path, const double* x, double* y, std::size_t n) {
#if MAGEST_EXTLOG_X86
    if (path == ExtLogPath::Avx512) return avx512::QuickArray(x, y, n);
    if (path == ExtLogPath::Avx2) return avx2::QuickArray(x, y, n);
#endif
    for (std::size_t i = 0; i < n; ++i) y[i] = std::log(x[i]);
}

void QuickLogArray(const double* x, double* y, std::size_t n) {
    static const ExtLogPath best = Cpu().avx512 && Cpu().avx2 ? ExtLogPath::Avx512
                                   : Cpu().avx2               ? ExtLogPath::Avx2
                                                              : ExtLogPath::Portable;
    QuickLogArrayOn(best, x, y, n);
}

void ExtLogOfDifferences(const long double* x, long double c, long double* y, std::size_t n) {
#if MAGEST_EXTLOG_X86
    if (Cpu().avx512) {
        avx512::LogDifferencesArray(x, c, y, n);
        return;
    }
#endif
    for (std::size_t i = 0; i < n; ++i) y[i] = x[i] - c;
    ExtLogArray(y, y, n);
}

bool ExtLogPathAvailable(ExtLogPath path) {
    switch (path) {
        case ExtLogPath::Portable:
            return true;
        case ExtLogPath::Fma:
            return Cpu().fma;
        case ExtLogPath::Avx2:
            return Cpu().avx2;
        case ExtLogPath::Avx512:
            return Cpu().avx512;
    }
    return false;
}

void ExtLogArrayOn(ExtLogPath path, const long double* x, long double* y, std::size_t n) { ArrayFor(path)(x, y, n); }

namespace ExtLogDetail {
long double RoundToExtended(double hi, double lo, double lo2) {
    std::uint64_t sig = 0, se = 0;
    portable::RoundToExtended(hi, lo, lo2, sig, se);
    return Encode(sig, se);
}

void Differences(const long double* x, long double c, long double* d, std::size_t n) {
#if MAGEST_EXTLOG_X86
    if (Cpu().avx512) return avx512::DifferencesArray(x, c, d, n);
#endif
    for (std::size_t i = 0; i < n; ++i) d[i] = x[i] - c;
}

void Parts(long double x, double& hi, double& lo, double& lo2) {
    std::uint64_t sig, se;
    Decode(x, sig, se);
    std::uint64_t bexp = se & 0x7FFF;
    if (bexp == 0) NormaliseDenormal(sig, bexp);
    portable::LogParts(sig, bexp, hi, lo, lo2);
}
}  // namespace ExtLogDetail

}  // namespace Platform
