// The small dense matrices of the mixed model.
#include "study/MixedMatrix.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/CheckedMath.h"

namespace Study::Mixed {

// Factors, solves and diagonalises small dense matrices. The Cholesky routine leaves L in the
// lower triangle, which the triangular solves read without ever touching the upper one. A forward
// solve followed by a transposed one applies (L Lᵀ)⁻¹, and the inverse is built that way, one unit
// vector at a time. The solves divide by the diagonal of L unchecked, so a factorisation must have
// returned true before its result is passed on. The eigen-decomposition stands apart and works on
// its own copy of the matrix.
bool CholeskyInPlace(TMatrix& s, long double relativeTolerance) {
    const std::size_t n = s.Rows;
    for (std::size_t j = 0; j < n; ++j) {
        const long double diagonal = s(j, j);
        // L_jj² = S_jj − Σ_{k<j} L_jk²
        long double pivot = diagonal;
        for (std::size_t k = 0; k < j; ++k) pivot -= s(j, k) * s(j, k);
        // Written as negated comparisons so that a NaN pivot also fails. The second test matters
        // when the diagonal is zero or negative. On failure the columns before j already hold L,
        // so S is lost.
        if (!(pivot > relativeTolerance * std::fabs(diagonal)) || !(pivot > 0.0L)) return false;
        const long double ljj = Platform::Sqrt(pivot);
        s(j, j) = ljj;
        for (std::size_t i = j + 1; i < n; ++i) {
            // L_ij = (S_ij − Σ_{k<j} L_ik L_jk) / L_jj
            long double sum = s(i, j);
            for (std::size_t k = 0; k < j; ++k) sum -= s(i, k) * s(j, k);
            s(i, j) = sum / ljj;
        }
        for (std::size_t i = 0; i < j; ++i) s(i, j) = 0.0L;
    }
    return true;
}

void SolveLower(const TMatrix& l, TMatrix& b) {
    for (std::size_t c = 0; c < b.Cols; ++c)
        for (std::size_t i = 0; i < l.Rows; ++i) {
            long double sum = b(i, c);
            // Rows above i of column c already hold the solution, hence the ascending order and no
            // need for a second buffer.
            for (std::size_t k = 0; k < i; ++k) sum -= l(i, k) * b(k, c);
            b(i, c) = sum / l(i, i);
        }
}

void SolveLower(const TMatrix& l, std::vector<long double>& b) {
    for (std::size_t i = 0; i < l.Rows; ++i) {
        long double sum = b[i];
        for (std::size_t k = 0; k < i; ++k) sum -= l(i, k) * b[k];
        b[i] = sum / l(i, i);
    }
}

void SolveLowerTransposed(const TMatrix& l, std::vector<long double>& b) {
    // Runs from the last row up, because row i needs the solved entries below it; testing before
    // decrementing keeps the unsigned index from wrapping.
    for (std::size_t i = l.Rows; i-- > 0;) {
        long double sum = b[i];
        for (std::size_t k = i + 1; k < l.Rows; ++k) sum -= l(k, i) * b[k];
        b[i] = sum / l(i, i);
    }
}

TMatrix InverseFromCholesky(const TMatrix& l) {
    const std::size_t n = l.Rows;
    TMatrix inverse(n, n);
    std::vector<long double> column(n);
    for (std::size_t j = 0; j < n; ++j) {
        std::fill(column.begin(), column.end(), 0.0L);
        column[j] = 1.0L;
        SolveLower(l, column);
        SolveLowerTransposed(l, column);
        for (std::size_t i = 0; i < n; ++i) inverse(i, j) = column[i];
    }
    return inverse;
}

// Sweeps of the cyclic Jacobi method before giving up (it converges quadratically, in a few).
constexpr int kJacobiSweeps = 100;

TEigen SymmetricEigen(TMatrix s) {
    const std::size_t n = s.Rows;
    TMatrix v(n, n);
    for (std::size_t i = 0; i < n; ++i) v(i, i) = 1.0L;
    for (int sweep = 0; sweep < kJacobiSweeps; ++sweep) {
        long double off = 0.0L, all = 0.0L;
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j) (i == j ? all : off) += s(i, j) * s(i, j);
        // Both sums are of squares, so this bounds the off-diagonal norm at 1e-18 of the whole;
        // `<=` also stops at once on a zero matrix.
        if (off <= 1e-36L * (all + off)) break;
        for (std::size_t p = 0; p + 1 < n; ++p)
            for (std::size_t q = p + 1; q < n; ++q) {
                if (s(p, q) == 0.0L) continue;
                // The rotation that zeroes S_pq: tan φ = t, the smaller root of t² + 2ζt − 1 = 0.
                const long double zeta = (s(q, q) - s(p, p)) / (2.0L * s(p, q));
                // The smaller root keeps |φ| within 45°. For S_pp = S_qq = 2 and S_pq = 1, ζ = 0
                // gives t = 1, and the diagonal becomes 1 and 3.
                const long double t = (zeta >= 0.0L ? 1.0L : -1.0L) / (std::fabs(zeta) + std::sqrt(1.0L + zeta * zeta));
                const long double c = 1.0L / std::sqrt(1.0L + t * t), sn = t * c;
                for (std::size_t k = 0; k < n; ++k) {
                    const long double skp = s(k, p), skq = s(k, q);
                    s(k, p) = c * skp - sn * skq;
                    s(k, q) = sn * skp + c * skq;
                }
                // The rows are rotated after the columns, on the updated values, which completes
                // JᵀSJ and keeps S symmetric.
                for (std::size_t k = 0; k < n; ++k) {
                    const long double spk = s(p, k), sqk = s(q, k);
                    s(p, k) = c * spk - sn * sqk;
                    s(q, k) = sn * spk + c * sqk;
                }
                // V takes the column rotation only, so its column p stays the vector belonging to
                // S_pp.
                for (std::size_t k = 0; k < n; ++k) {
                    const long double vkp = v(k, p), vkq = v(k, q);
                    v(k, p) = c * vkp - sn * vkq;
                    v(k, q) = sn * vkp + c * vkq;
                }
            }
    }
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    // Sorting indices rather than values lets the vectors follow their eigenvalues; equal values
    // keep their diagonal order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return s(a, a) > s(b, b); });
    TEigen eigen{std::vector<long double>(n), TMatrix(n, n)};
    for (std::size_t j = 0; j < n; ++j) {
        eigen.Values[j] = s(order[j], order[j]);
        for (std::size_t i = 0; i < n; ++i) eigen.Vectors(i, j) = v(i, order[j]);
    }
    return eigen;
}

long double QuadraticForm(const std::vector<long double>& x, const TMatrix& s) {
    long double sum = 0.0L;
    for (std::size_t i = 0; i < s.Rows; ++i)
        for (std::size_t j = 0; j < s.Cols; ++j) sum += x[i] * s(i, j) * x[j];
    return sum;
}

}  // namespace Study::Mixed
