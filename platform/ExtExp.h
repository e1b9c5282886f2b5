// Exponential of extended reals from basic arithmetic only, so that it gives the same bits on
// every processor. The C library's x87 exponential rests on the f2xm1 instruction, whose last
// bit differs between processor makers (an estimate of k on one maker's processor came out an ulp
// from the other's); this one adds, subtracts and multiplies extended reals, which every x87 unit
// rounds alike. Before its last rounding the result is within about 2^-88 of exp x (relative), so
// it is the extended value nearest to exp x unless exp x lies that close to a midpoint, or unless
// it is a denormal (rounded twice, once to 64 bits and once to the denormal's fewer).
#pragma once

namespace Platform {

// e^x for a finite or infinite x: +∞ when e^x is beyond the extended range, 0 (or a denormal)
// when it is below. A NaN is the caller's business (Platform::Exp checks it).
long double ExtExp(long double x);

}  // namespace Platform
