// The small dense matrices of the mixed model in extended precision: square and rectangular
// blocks stored row by row, the Cholesky factor, triangular solves and the symmetric
// eigen-decomposition (cyclic Jacobi). Sizes are those of one observer's random effects or of
// the fixed effects, a few dozen at most.
#pragma once

#include <cstddef>
#include <vector>

namespace Study::Mixed {

// A rows × cols matrix stored row by row.
struct TMatrix {
    std::size_t Rows = 0, Cols = 0;
    std::vector<long double> A;

    TMatrix() = default;
    TMatrix(std::size_t rows, std::size_t cols) : Rows(rows), Cols(cols), A(rows * cols, 0.0L) {}
    long double& operator()(std::size_t i, std::size_t j) { return A[i * Cols + j]; }
    long double operator()(std::size_t i, std::size_t j) const { return A[i * Cols + j]; }
};

// The lower factor L of the symmetric positive-definite S = L Lᵀ, in place of S (the upper
// triangle is cleared). False when a pivot is not above `relativeTolerance` times its diagonal
// element of S: S is singular or nearly so.
bool CholeskyInPlace(TMatrix& s, long double relativeTolerance);

// B ← L⁻¹ B for the lower triangular L (B has L.Rows rows).
void SolveLower(const TMatrix& l, TMatrix& b);
// b ← L⁻¹ b.
void SolveLower(const TMatrix& l, std::vector<long double>& b);
// b ← L⁻ᵀ b.
void SolveLowerTransposed(const TMatrix& l, std::vector<long double>& b);

// (L Lᵀ)⁻¹ from the lower factor L.
TMatrix InverseFromCholesky(const TMatrix& l);

// The eigen-decomposition of the symmetric S: the values in decreasing order and the unit
// vectors as the columns of Vectors, in the same order.
struct TEigen {
    std::vector<long double> Values;
    TMatrix Vectors;
};
TEigen SymmetricEigen(TMatrix s);

// xᵀ S x.
long double QuadraticForm(const std::vector<long double>& x, const TMatrix& s);

}  // namespace Study::Mixed
