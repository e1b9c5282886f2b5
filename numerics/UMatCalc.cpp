#include "numerics/UMatCalc.h"

#include <cmath>

namespace UMatCalc {

void SwapReal(long double& x, long double& y) {
    const long double t = x;
    x = y;
    y = t;
}

void MatInverse(TMatrix A, TMatrix& B, int n, long double eps, int& err) {
    TMatrix& a = A;  // the private copy, reduced in place
    TMatrix& b = B;
    err = 0;

    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) b[i][j] = 0.0L;

    // Row equilibration: scale each row by the reciprocal of its largest element (the first
    // of equal magnitudes, with its sign); b starts as the diagonal of those factors.
    for (int i = 1; i <= n; ++i) {
        int p = 1;
        for (int j = 2; j <= n; ++j)
            if (std::fabs(a[i][j]) > std::fabs(a[i][p])) p = j;
        if (std::fabs(a[i][p]) <= eps) {
            err = 1;
            return;
        }
        const long double s = 1.0L / a[i][p];
        for (int j = 1; j <= n; ++j) a[i][j] = s * a[i][j];
        b[i][i] = s;
    }

    // Forward elimination with partial pivoting; the upper row wins a tie.
    for (int k = 1; k <= n - 1; ++k) {
        int p = k;
        for (int r = k + 1; r <= n; ++r)
            if (std::fabs(a[r][k]) > std::fabs(a[p][k])) p = r;
        if (std::fabs(a[p][k]) < PivotThreshold) {
            err = 2;
            return;
        }
        if (p != k) {
            for (int j = k; j <= n; ++j) SwapReal(a[k][j], a[p][j]);
            for (int j = 1; j <= n; ++j) SwapReal(b[k][j], b[p][j]);
        }
        const long double s = 1.0L / a[k][k];
        for (int j = k + 1; j <= n; ++j) a[k][j] = a[k][j] * s;
        for (int j = 1; j <= n; ++j) b[k][j] = b[k][j] * s;
        for (int r = k + 1; r <= n; ++r) {
            for (int j = k + 1; j <= n; ++j) a[r][j] = a[r][j] - a[r][k] * a[k][j];
            for (int j = 1; j <= n; ++j) b[r][j] = b[r][j] - a[r][k] * b[k][j];
        }
    }

    if (std::fabs(a[n][n]) < PivotThreshold) {
        err = 3;
        return;
    }
    const long double s = 1.0L / a[n][n];
    for (int j = 1; j <= n; ++j) b[n][j] = s * b[n][j];

    // Back substitution on the unit upper-triangular rows.
    for (int k = n - 1; k >= 1; --k)
        for (int j = 1; j <= n; ++j) {
            long double t = b[k][j];
            for (int i = k + 1; i <= n; ++i) t = t - a[k][i] * b[i][j];
            b[k][j] = t;
        }
}

}  // namespace UMatCalc
