// Inversion of a small dense matrix by Gaussian elimination with row equilibration and partial
// pivoting. Failure is reported through an integer code, never raised.
#pragma once

#include "numerics/UTypeDefMat.h"

namespace UMatCalc {

using UTypeDefMat::TMatrix;

// The relative pivot threshold applied after equilibration (codes 2 and 3).
constexpr long double PivotThreshold = 1e-10L;

// B's leading n×n block := the inverse of A's leading n×n block. A is taken by value and never
// changed; elements of B outside the block are not touched. err: 0 success; 1 a row of A whose
// largest magnitude is ≤ eps; 2 a pivot column below the threshold during elimination; 3 the
// last diagonal element below the threshold. After a non-zero code B holds intermediate values.
void MatInverse(TMatrix A, TMatrix& B, int n, long double eps, int& err);

// Exchanges x and y.
void SwapReal(long double& x, long double& y);

}  // namespace UMatCalc
