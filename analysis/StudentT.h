// Student's t distribution in extended precision: the distribution function through the
// regularised incomplete beta function, and its inverse (the quantile), for the confidence
// intervals of exponents. Both are pure functions, safe on any thread.
#pragma once

namespace StudentT {

// The regularised incomplete beta function I_x(a, b) for a, b > 0 and 0 ≤ x ≤ 1, by its
// continued fraction (modified Lentz), taken on the side where it converges fast.
long double IncompleteBeta(long double a, long double b, long double x);

// P(T ≤ t) for T with `df` > 0 degrees of freedom.
long double Cdf(long double df, long double t);

// The t with P(T ≤ t) = p, for 0 < p < 1 and df > 0: Newton steps on Cdf, each kept inside a
// bracket that bisection narrows whenever a step would leave it.
long double Quantile(long double df, long double p);

}  // namespace StudentT
