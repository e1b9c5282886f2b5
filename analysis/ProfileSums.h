// The profile of the threshold power function over theta1: for a fixed theta1 = MinStimulus − gap
// the model is a line of y = ln R on x = ln(S − theta1), fitted from a few sums over the points.
// TProfileSums forms those sums for every search over theta1 (the global fit, the profile
// intervals free and on the domain, and the double-precision screening of their points), in
// extended precision or in doubles: it holds the offsets S − MinStimulus, the centred logarithms
// of the ratings, the logarithms x at the last gap and the blocks' sums. Where theta1 lies so far
// below the stimuli that the x share most of their digits, x − ln gap = ln(1 + (S − MinStimulus) /
// gap) comes from its series (one rule for all, SeriesServes), so that the spread of the x keeps
// its digits.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "platform/ExtLog.h"

namespace Profile {

// The points summed on their own before their sums are added to the others' (a multiple of 4,
// so that only the last block leaves the logarithms' vectors part empty).
inline constexpr int kBlock = 256;
// The number of points from which the extended logarithms of the differences are formed straight
// from the offsets (ExtLogOfDifferences); below it through the x87 unit, as fast there.
inline constexpr std::size_t kLargeSet = 512;

// The number of blocks of n points.
inline std::size_t BlockCount(std::size_t n) { return (n + kBlock - 1) / kBlock; }

// ln(1 + z) for 0 ≤ z < kSeriesBelow by its series, whose first omitted term z⁸/8 lies below
// 2⁻⁷³ · z there.
inline constexpr long double kSeriesBelow = 1.0L / 1024.0L;
template <class Real>
Real LogOnePlusSeries(Real z) {
    return z * (Real(1) -
                z * (Real(1) / Real(2) -
                     z * (Real(1) / Real(3) -
                          z * (Real(1) / Real(4) - z * (Real(1) / Real(5) - z * (Real(1) / Real(6) - z / Real(7)))))));
}

// Whether the logarithms at theta1 = MinStimulus − gap come from the series: where every
// z = (S − MinStimulus) / gap, the largest `largestOffset` / gap, lies below kSeriesBelow (the
// product with a power of two is exact, so the comparison is).
template <class Real>
bool SeriesServes(Real largestOffset, Real gap) {
    return largestOffset < static_cast<Real>(kSeriesBelow) * gap;
}

// The sums of the fit at one theta1: the mean of x, and the centred Σ(x − x̄)² and
// Σ(x − x̄)(y − ȳ).
template <class Real>
struct TSumsOf {
    Real xbar = 0, cxx = 0, cxy = 0;
};
using TSums = TSumsOf<long double>;

// The derivatives over u = ln(MinStimulus − theta1) of the members of TSums.
struct TSlopes {
    long double xbar = 0, cxx = 0, cxy = 0;
};

// The sums at one theta1 as the blocks form them: `defined` false where a difference S − theta1
// is not a positive finite number or Σ(x − x̄)² not a positive one; x̄ = base + (centre + mean),
// base = u where the series serves (else 0), centre the logarithm of the mean offset about
// which the blocks sum and mean = Σ(x − base − centre) / N; the slopes where they were asked for.
struct TSumsAt {
    bool defined = false;
    TSums sums;
    TSlopes slopes;
    long double base = 0, centre = 0, mean = 0;
};

namespace Detail {
// The logarithm of the screening (doubles) and of the profile (our own extended one).
inline double Log(double x) { return std::log(x); }
inline long double Log(long double x) { return Platform::ExtLog(x); }
inline void LogArray(double* x, std::size_t n) { Platform::QuickLogArray(x, x, n); }
inline void LogArray(long double* x, std::size_t n) { Platform::ExtLogArray(x, x, n); }
}  // namespace Detail

// One data set's points and the room for their logarithms, in Real: the sums of the blocks about
// the logarithm of the mean offset (At, Blocks: the profile intervals and their screening), or
// of every x − x̄ in two passes (Centred: the global fit, whose lines need each residual).
template <class Real>
class TProfileSums {
public:
    TProfileSums() = default;
    // The offsets S − MinStimulus and the centred logarithms of the ratings y − ȳ.
    TProfileSums(const std::vector<long double>& offset, const std::vector<long double>& yc)
        : offset_(offset.begin(), offset.end()),
          yc_(yc.begin(), yc.end()),
          x_(offset.size()),
          xc_(offset.size()),
          block_(BlockCount(offset.size())) {
        for (const long double o : offset) {
            largestOffset_ = std::max(largestOffset_, o);
            offsetSum_ += o;
        }
    }

    std::size_t Size() const { return offset_.size(); }
    long double N() const { return static_cast<long double>(offset_.size()); }
    long double LargestOffset() const { return largestOffset_; }
    const Real* Offset() const { return offset_.data(); }
    const Real* Yc() const { return yc_.data(); }
    // x (or x − base) at the last gap, and x − x̄ after Centred.
    Real* X() { return x_.data(); }
    const Real* Xc() const { return xc_.data(); }

    // The sums at theta1 = MinStimulus − gap, u = ln gap as the caller has it, about the
    // logarithm c of the mean offset and centred after: Σ(x − x̄)² = Σ(x − c)² − (Σ(x − c))² / N
    // and Σ(x − x̄)(y − ȳ) = Σ(x − c)(y − ȳ); with their slopes where `slopes` asks.
    TSumsAt At(long double u, long double gap, bool slopes) {
        TSumsAt r;
        if (!InRange(gap)) return r;
        const bool series = SeriesServes(largestOffset_, gap);
        const auto [s1, s2, s3] = Blocks(gap, series, r.centre);
        r.base = series ? u : 0.0L;
        r.mean = s1 / N();
        r.sums = Centre(r.base, r.centre, {s1, s2, s3});
        r.defined = r.sums.cxx > 0.0L && std::isfinite(r.sums.cxx);
        if (slopes && r.defined) r.slopes = Slopes(gap, r.centre + r.mean);
        return r;
    }

    // The sums about x̄ from the blocks' sums s about c: x̄ = base + (c + Σ(x − c) / N).
    TSums Centre(long double base, long double c, const std::array<Real, 3>& s) const {
        return {base + (c + s[0] / N()), static_cast<long double>(s[1]) - static_cast<long double>(s[0]) * s[0] / N(),
                s[2]};
    }

    // Whether every difference, between gap and the largest offset + gap, is a positive finite
    // number.
    bool InRange(long double gap) const { return gap > 0.0L && std::isfinite(largestOffset_ + gap); }

    // Σ(x − c), Σ(x − c)² and Σ(x − c)·(y − ȳ) in blocks of kBlock, each block's logarithms
    // formed and summed on its own before the blocks' sums are added in order: x = ln(offset +
    // gap), or x − ln gap from the series, c the same of the mean offset (of the first offset
    // where the mean's sum overflows).
    std::array<Real, 3> Blocks(long double gap, bool series, long double& c) {
        const long double perGap = 1.0L / gap, meanOffset = offsetSum_ / N();
        c = series
                ? LogOnePlusSeries(meanOffset * perGap)
                : Detail::Log(static_cast<Real>(std::isfinite(meanOffset + gap) ? meanOffset + gap : offset_[0] + gap));
        const Real centre = static_cast<Real>(c);
        const int n = static_cast<int>(Size());
        std::array<Real, 3> total{};
        for (std::size_t b = 0; b < block_.size(); ++b) {
            const int begin = static_cast<int>(b) * kBlock, end = std::min(n, begin + kBlock);
            if (series)
                SeriesTerms(perGap, begin, end);
            else
                Logarithms(gap, begin, end);
            Real t1 = 0, t2 = 0, t3 = 0;
            for (int i = begin; i < end; ++i) {
                const Real xc = x_[i] - centre;
                t1 += xc;
                t2 += xc * xc;
                t3 += xc * yc_[i];
            }
            block_[b] = {t1, t2, t3};
        }
        for (const auto& s : block_)
            for (int k = 0; k < 3; ++k) total[k] += s[k];
        return total;
    }

    // x = ln(offset + gap) for the points [begin, end): for a large extended set straight from
    // the offsets (each sum rounded as offset − (−gap) is, the same bits), else the sums first.
    void Logarithms(long double gap, int begin, int end) {
        const auto count = static_cast<std::size_t>(end - begin);
        const Real g = static_cast<Real>(gap);  // a copy the stores into x cannot be taken to change
        if constexpr (sizeof(Real) == sizeof(long double)) {
            if (Size() >= kLargeSet) {
                Platform::ExtLogOfDifferences(offset_.data() + begin, -g, x_.data() + begin, count);
                return;
            }
        }
        for (int i = begin; i < end; ++i) x_[i] = offset_[i] + g;
        Detail::LogArray(x_.data() + begin, count);
    }

    // x − ln gap = ln(1 + offset / gap) from the series for the points [begin, end), with
    // perGap = 1 / gap.
    void SeriesTerms(long double perGap, int begin, int end) {
        const Real p = static_cast<Real>(perGap);
        for (int i = begin; i < end; ++i) x_[i] = LogOnePlusSeries(offset_[i] * p);
    }

    // x − ln gap = ln(1 + offset / gap) from the series for every point, z by a division (as the
    // global fit rounds it; the blocks multiply by 1 / gap).
    void SeriesQuotients(Real gap) {
        for (std::size_t i = 0; i < Size(); ++i) x_[i] = LogOnePlusSeries(offset_[i] / gap);
    }

    // The sums of the x that X() holds, less base, in two passes: their mean, then Σ(x − x̄)² and
    // Σ(x − x̄)(y − ȳ), each x − x̄ kept (Xc) for the residuals of a line.
    TSumsOf<Real> Centred(Real base) {
        const std::size_t n = Size();
        Real sum = 0;
        for (std::size_t i = 0; i < n; ++i) sum += x_[i];
        const Real mean = sum / static_cast<Real>(n);
        TSumsOf<Real> s;
        for (std::size_t i = 0; i < n; ++i) {
            xc_[i] = x_[i] - mean;
            s.cxx += xc_[i] * xc_[i];
            s.cxy += xc_[i] * yc_[i];
        }
        s.xbar = base + mean;
        return s;
    }

private:
    // The derivatives over u of the sums the blocks formed last (xMean the mean of X()):
    // dx_i/du = e^u / (S_i − theta1) = 1 − v_i with v_i = (S_i − MinStimulus) / (S_i − theta1),
    // which keeps its digits where theta1 lies far below (every v small), so dx̄/du = 1 − v̄,
    // dΣ(x − x̄)²/du = −2·Σ(x − x̄)·v and dΣ(x − x̄)(y − ȳ)/du = −Σ v·(y − ȳ).
    TSlopes Slopes(long double gap, long double xMean) const {
        long double sv = 0.0L, sxv = 0.0L, syv = 0.0L;
        for (std::size_t i = 0; i < Size(); ++i) {
            const long double v = offset_[i] / (offset_[i] + gap);
            sv += v;
            sxv += (x_[i] - xMean) * v;
            syv += v * yc_[i];
        }
        return {1.0L - sv / N(), -2.0L * sxv, -syv};
    }

    std::vector<Real> offset_, yc_;                  // S − MinStimulus, y − ȳ
    std::vector<Real> x_, xc_;                       // x (or x − base) at the last gap, x − x̄
    std::vector<std::array<Real, 3>> block_;         // each block's Σ(x − c), Σ(x − c)², Σ(x − c)(y − ȳ)
    long double largestOffset_ = 0, offsetSum_ = 0;  // the largest offset and their sum
};

}  // namespace Profile
