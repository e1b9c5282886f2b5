// Natural logarithm of extended reals, several times faster than the C library's x87 routine and
// rounded to nearest. Before its last rounding the result is within 2^-85 of |ln x| (by the error
// analysis in ExtLogKernel.inc; 2^-86.4 is the largest seen against mpmath), so the returned value
// is the extended value nearest to ln x unless ln x lies within 2^-85 (relative) of a midpoint
// between two extended values, and never more than 0.5 ulp + 2^-85·|ln x| away. The ties that
// arguments next to 1 produce are broken correctly. Every path (portable, FMA, AVX2, AVX-512)
// computes the same IEEE double operations, so ExtLog and ExtLogArray give bit-identical results
// on any machine.
#pragma once

#include <cstddef>

namespace Platform {

// ln x for a positive finite x, normal or denormal. Zero, negative, infinite and NaN arguments
// are the caller's business (Platform::Ln checks them); they give an unspecified value here.
long double ExtLog(long double x);

// y[i] = ExtLog(x[i]) for i < n, bit for bit, computed several arguments at a time with the
// widest vector instructions of the machine. y may be x itself.
void ExtLogArray(const long double* x, long double* y, std::size_t n);

// y[i] = ExtLog(x[i] − c) for i < n, each difference rounded to extended as the subtraction
// x[i] − c rounds it (to nearest, with the precision control at extended); every difference must
// be positive and finite. The same bits as ExtLogArray of the differences; where the processor
// has AVX-512 the differences are formed exactly in the vector registers instead of one at a
// time in the x87 unit and through memory. y may not overlap x.
void ExtLogOfDifferences(const long double* x, long double c, long double* y, std::size_t n);

// y[i] ≈ ln x[i] for positive finite doubles, within an ulp of a double: four at a time from the
// same table in plain double precision where the processor has AVX2 (eight at a time with
// AVX-512), else by the C library's logarithm. Several times faster than ExtLogArray, for
// searches that only need to compare values to a known error.
void QuickLogArray(const double* x, double* y, std::size_t n);

// For such searches: the range of doubles they keep to (arguments neither near underflow nor
// near overflow), a bound on the error of one of QuickLogArray's logarithms together with a few
// roundings of its argument, relative to |ln x| + 1 (an ulp and those roundings cost less than a
// sixth of it), and the unit roundoff of doubles.
inline constexpr long double kQuickLow = 1e-290L, kQuickHigh = 1e290L;
inline constexpr long double kQuickLogError = 2e-15L;
inline constexpr long double kDoubleEpsilon = 0x1p-53L;

// The ways of computing ExtLogArray: one argument at a time without and with fused multiply-add,
// and four or eight at a time with AVX2 or AVX-512. For tests and benchmarks that compare them.
enum class ExtLogPath { Portable, Fma, Avx2, Avx512 };

// Whether this processor can run the path.
bool ExtLogPathAvailable(ExtLogPath path);

// ExtLogArray on the given path, which must be available.
void ExtLogArrayOn(ExtLogPath path, const long double* x, long double* y, std::size_t n);

// QuickLogArray on the given path (Portable: the C library's logarithm; Avx2 and Avx512: four and
// eight at a time; Fma is the portable path here), which must be available.
void QuickLogArrayOn(ExtLogPath path, const double* x, double* y, std::size_t n);

namespace ExtLogDetail {
// The last step of every path: the exact sum hi + lo + lo2 rounded to the nearest extended value
// (ties to even), built from the bits of the doubles. lo must be far below hi and lo2 at most half
// an ulp of lo; lo2 then only breaks exact ties of hi + lo. Exposed so that its binade edges and
// ties can be tested directly.
long double RoundToExtended(double hi, double lo, double lo2);

// The differences x[i] − c as ExtLogOfDifferences forms them on this processor, in whole blocks
// of eight; for testing them against the x87 subtraction.
void Differences(const long double* x, long double c, long double* d, std::size_t n);

// The unrounded result that every path computes for a positive finite x before that last step:
// ln x ≈ hi + lo + lo2. For measuring the accuracy of the method itself.
void Parts(long double x, double& hi, double& lo, double& lo2);
}  // namespace ExtLogDetail

}  // namespace Platform
