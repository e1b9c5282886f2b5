// Fixed-size vector and matrix types of extended reals, indexed from 1 like the algorithms
// that use them. Plain value types: no heap, a copy copies every element; the number of
// elements in use travels beside them as a separate argument.
#pragma once

#include <cassert>
#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64, "magest needs the 80-bit extended real");

namespace UTypeDefMat {

constexpr int MaxDim = 10;

// v[1] .. v[MaxDim].
struct TVector {
    long double e[MaxDim] = {};

    long double& operator[](int i) {
        assert(i >= 1 && i <= MaxDim);
        return e[i - 1];
    }
    const long double& operator[](int i) const {
        assert(i >= 1 && i <= MaxDim);
        return e[i - 1];
    }
    friend bool operator==(const TVector&, const TVector&) = default;
};

// m[i][j], row i and column j, both 1 .. MaxDim; stored row by row.
struct TMatrix {
    TVector row[MaxDim] = {};

    TVector& operator[](int i) {
        assert(i >= 1 && i <= MaxDim);
        return row[i - 1];
    }
    const TVector& operator[](int i) const {
        assert(i >= 1 && i <= MaxDim);
        return row[i - 1];
    }
    friend bool operator==(const TMatrix&, const TMatrix&) = default;
};

}  // namespace UTypeDefMat
