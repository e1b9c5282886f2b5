// How the sums of the profile's inner fit are formed over the points, the same way in extended
// precision (the profile, ProfileIntervals.cpp) and in the double precision of its screening
// (ProfileScreening.h): the points in blocks, each summed on its own before the blocks' sums are
// added in order, and where theta1 lies far below the stimuli, ln(S − theta1) from the series of
// ln(1 + z). Both take the rule of when the series serves from here, so that the screening knows
// where it has no logarithms to save.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace Profile {

// The points summed on their own before their sums are added to the others' (a multiple of 4,
// so that only the last block leaves the logarithms' vectors part empty).
inline constexpr int kBlock = 256;

// The number of blocks of n points.
inline std::size_t BlockCount(std::size_t n) { return (n + kBlock - 1) / kBlock; }

// Σ(x − c), Σ(x − c)² and Σ(x − c)·w[i] over the n points, in blocks of kBlock: fill(begin, end)
// forms a block's x, the block is summed on its own into `sums` (BlockCount(n) of them) and the
// blocks' sums are added in order.
template <class T, class Fill>
std::array<T, 3> BlockSums(std::size_t n, const T* x, const T* w, T c, std::vector<std::array<T, 3>>& sums,
                           const Fill& fill) {
    const auto blocks = [&](int first, int last) {
        for (int b = first; b < last; ++b) {
            const int begin = b * kBlock, end = std::min(static_cast<int>(n), begin + kBlock);
            fill(begin, end);
            T s1 = 0, s2 = 0, s3 = 0;
            for (int i = begin; i < end; ++i) {
                const T xc = x[i] - c;
                s1 += xc;
                s2 += xc * xc;
                s3 += xc * w[i];
            }
            sums[b] = {s1, s2, s3};
        }
    };
    std::array<T, 3> total{};
    const auto add = [&](int first, int last) {
        for (int b = first; b < last; ++b)
            for (int k = 0; k < 3; ++k) total[k] += sums[b][k];
    };
    blocks(0, static_cast<int>(sums.size()));
    add(0, static_cast<int>(sums.size()));
    return total;
}

// ln(1 + z) for 0 ≤ z < kSeriesBelow by its series, whose first omitted term z⁸/8 lies below
// 2⁻⁷³ · z there.
inline constexpr long double kSeriesBelow = 1.0L / 1024.0L;
inline long double LogOnePlusSeries(long double z) {
    return z * (1.0L - z * (1.0L / 2.0L -
                            z * (1.0L / 3.0L - z * (1.0L / 4.0L - z * (1.0L / 5.0L - z * (1.0L / 6.0L - z / 7.0L))))));
}

// Whether the logarithms at theta1 = MinStimulus − gap, perGap = 1 / gap, come from the series:
// where every z = (S − MinStimulus) / gap, the largest `largestOffset` / gap, lies below
// kSeriesBelow.
inline bool SeriesServes(long double largestOffset, long double perGap) {
    return largestOffset * perGap < kSeriesBelow;
}

}  // namespace Profile
