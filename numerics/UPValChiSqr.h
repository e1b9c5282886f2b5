// The chi-square distribution function, P(X ≤ x) for df degrees of freedom, by integrating the
// density with an adaptive, recursively bisecting 9-point Gauss–Legendre rule. Only exp, ln
// and sqrt are used; there are no series or special functions.
#pragma once

#include <array>
#include <limits>

#include "numerics/kernels/FunctionRef.h"

static_assert(std::numeric_limits<long double>::digits == 64, "magest needs the 80-bit extended real");

namespace UPValChiSqr {

// An integrand: a plain function of one real, with no context argument.
using TIntegrand = long double (*)(long double t);
// An integrand with whatever context it needs: the re-entrant form the quadrature runs on.
using TIntegrandRef = Kernels::TFunctionRef<long double(long double t)>;

// Nodes t1..t9 (ascending) and weights w1..w9 of the 9-point Gauss–Legendre rule on [−1, 1],
// stored 0-based. Written with 32 significant digits (roots of P9 and 2 / ((1 − t²) P9'(t)²),
// computed with mpmath at 50 digits), so each constant is the nearest extended value.
inline constexpr std::array<long double, 9> GaussNodes = {
    -0.96816023950762608983557620290367L,
    -0.83603110732663579429942978806973L,
    -0.61337143270059039730870203934147L,
    -0.32425342340380892903853801464334L,
    0.0L,
    0.32425342340380892903853801464334L,
    0.61337143270059039730870203934147L,
    0.83603110732663579429942978806973L,
    0.96816023950762608983557620290367L,
};
inline constexpr std::array<long double, 9> GaussWeights = {
    0.081274388361574411971892158110524L, 0.18064816069485740405847203124291L, 0.26061069640293546231874286941863L,
    0.31234707704000284006863040658444L,  0.33023935500125976316452506928697L, 0.31234707704000284006863040658444L,
    0.26061069640293546231874286941863L,  0.18064816069485740405847203124291L, 0.081274388361574411971892158110524L,
};

// The extended value nearest to π.
inline constexpr long double Pi = 3.14159265358979323846264338327950288L;

// Relative tolerance and absolute floor of the acceptance test of AdaptiveStep.
inline constexpr long double Tolerance = 1e-14L;

// The degrees of freedom of the current ChiSquareCDF call, read by ChiSquareKernel (the
// integrand has no context argument). Written on entry of every call; keeps the last df.
extern int ChiSquareDF;

// P(X ≤ x) for a chi-square variable with df degrees of freedom; 0 for x ≤ 0 or x not a
// number; df ≤ 1 is computed as df = 1. Sets the FPU precision control to extended and
// ChiSquareDF to df. Not clamped to [0, 1].
long double ChiSquareCDF(int df, long double x);

// The same value without module state (the degrees of freedom travel as an argument), safe on
// several threads at once; sets the calling thread's precision control to extended.
long double ChiSquareProbability(int df, long double x);

// The integral of f from a to b (a < b), refined from the starting estimate 0.
long double AdaptiveIntegral(TIntegrand f, long double a, long double b);
long double AdaptiveIntegral(TIntegrandRef f, long double a, long double b);

// Refines est, a coarse estimate of the integral of f over [a, b], by bisection until the
// two halves' 9-point values agree with it; no depth limit.
void AdaptiveStep(long double& est, TIntegrand f, long double a, long double b);
void AdaptiveStep(long double& est, TIntegrandRef f, long double a, long double b);

// The 9-point Gauss–Legendre rule for the integral of f over [a, b]; f is evaluated at the
// nine interior nodes only.
long double GaussLegendre9(TIntegrand f, long double a, long double b);
long double GaussLegendre9(TIntegrandRef f, long double a, long double b);

// exp(exponent · ln base), for base > 0; not an exact power even for integral exponents.
long double RealPower(long double base, long double exponent);

// The unnormalised chi-square density t^(df/2 − 1) · e^(−t/2), df = ChiSquareDF; t > 0.
long double ChiSquareKernel(long double t);
// The same density for the df given.
long double ChiSquareKernel(long double t, int df);

// e^(−t²/2).
long double NormalKernel(long double t);

// Γ(v) for v = 1/2, 1, 3/2, 2, …; any v ≤ 0.75 gives √π.
long double GammaHalfInt(long double v);

}  // namespace UPValChiSqr
