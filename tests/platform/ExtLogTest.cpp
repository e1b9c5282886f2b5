// Tests of the extended-precision logarithm: exact values next to known roundings, agreement with
// the C library's logl, bit identity of every path with the scalar function, and the final
// rounding of a double-double to the extended format on its edges.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/CheckedMath.h"
#include "platform/ExtLog.h"
#include "platform/ExtendedBits.h"

namespace {

using Platform::ExtLog;
using Platform::ExtLogArray;
using Platform::ExtLogArrayOn;
using Platform::ExtLogPath;
using Platform::ExtLogPathAvailable;

// The allowed distance from the C library's logl, which is itself within an ulp of ln x.
constexpr long double kUlpsFromLogl = 1.0L;

using Platform::BitsText;
using Platform::FromBits;
using Platform::SameBits;

// Random positive finite extended reals: random biased exponents over the whole range (denormals
// included, with random leading zeros) and random significands.
std::vector<long double> RandomWholeRange(std::size_t n, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::vector<long double> x(n);
    for (auto& v : x) {
        const unsigned bexp = static_cast<unsigned>(rng() % 0x7FFF);
        std::uint64_t sig = rng();
        if (bexp == 0) {
            sig = (sig >> 1) >> (rng() % 63);
            if (sig == 0) sig = 1;
        } else {
            sig |= std::uint64_t{1} << 63;
        }
        v = FromBits(sig, bexp);
    }
    return x;
}

// Arguments next to 1: 1 ± k ulps and 1 ± 2^-s·(random), where the logarithm is tiny and its
// rounding the hardest.
std::vector<long double> NearOne(std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::vector<long double> x;
    for (int k = 1; k <= 2000; ++k) {
        x.push_back(1.0L + k * 0x1p-63L);
        x.push_back(1.0L - k * 0x1p-64L);
    }
    for (int s = 1; s <= 64; ++s) {
        for (int i = 0; i < 50; ++i) {
            const long double d = std::ldexp(static_cast<long double>(rng() | 1) * 0x1p-64L, -s);
            x.push_back(1.0L + d);
            x.push_back(1.0L - d);
        }
    }
    return x;
}

// ---------------------------------------------------------------------------------------------
// Known values. Each expected value is ln x rounded to the nearest extended real, computed with
// mpmath at 300 bits (the argument is exact as written).

struct KnownCase {
    const char* name;
    long double x;
    long double lnx;
};

const KnownCase kKnownCases[] = {
    {"ln 1 is zero", 1.0L, 0.0L},
    {"ln 2", 2.0L, 0xb17217f7d1cf79acp-64L},
    {"ln 1/2", 0.5L, -0xb17217f7d1cf79acp-64L},
    {"ln 3", 3.0L, 0x8c9f53d5681854bbp-63L},
    {"ln 10", 10.0L, 0x935d8dddaaa8ac17p-62L},
    {"ln 1000", 1000.0L, 0xdd0c54cc7ffd0222p-61L},
    {"ln of e rounded to extended", 0xadf85458a2bb4a9bp-62L, 1.0L},
    {"ln of the smallest normal, 2^-16382", LDBL_MIN, -0xb16c8c671210eb30p-50L},
    {"ln of the smallest denormal, 2^-16445", LDBL_TRUE_MIN, -0xb21b38b6aa03736cp-50L},
    {"ln of the denormal 2^-16400", 0x1p-16400L, -0xb19e747dcfc3ed8ap-50L},
    {"ln of the denormal 3*2^-16440", 0x3p-16440L, -0xb208f6d22bfbce74p-50L},
    {"ln 2^16383", 0x1p16383L, 0xb16f522f71f0326ep-50L},
    {"ln of the largest value", LDBL_MAX, 0xb17217f7d1cf79acp-50L},
    {"ln(1 + 2^-63), next above 1", 1.0L + 0x1p-63L, 0xffffffffffffffffp-127L},
    {"ln(1 - 2^-64), next below 1", 1.0L - 0x1p-64L, -0x8000000000000000p-127L},
    // −2^-63 − 2^-127 − 2^-190/3: the double-double head and tail sum exactly to the midpoint
    // between −2^-63 and its neighbour; the third-order term decides.
    {"ln(1 - 2^-63), a rounding tie broken by the cubic term", 1.0L - 0x1p-63L, -0x8000000000000001p-126L},
    {"ln(1 + 2^-40)", 1.0L + 0x1p-40L, 0xffffffffff800000p-104L},
    {"ln(1 - 2^-12)", 1.0L - 0x1p-12L, -0x8004002aacaac446p-75L},
};

void PrintTo(const KnownCase& c, std::ostream* os) { *os << c.name; }

class ExtLogKnownValue : public ::testing::TestWithParam<KnownCase> {};

TEST_P(ExtLogKnownValue, IsTheNearestExtendedValue) {
    const KnownCase& c = GetParam();
    const long double y = ExtLog(c.x);
    EXPECT_TRUE(SameBits(y, c.lnx)) << c.name << ": got " << static_cast<double>(y);
    long double arr = -1.0L;
    ExtLogArray(&c.x, &arr, 1);
    EXPECT_TRUE(SameBits(arr, c.lnx)) << c.name << " (array)";
}

INSTANTIATE_TEST_SUITE_P(Table, ExtLogKnownValue, ::testing::ValuesIn(kKnownCases));

TEST(ExtLog, LogOfOneIsPositiveZero) {
    EXPECT_EQ(ExtLog(1.0L), 0.0L);
    EXPECT_FALSE(std::signbit(ExtLog(1.0L)));
}

TEST(ExtLog, LogOfAPowerOfTwoIsItsMultipleOfLn2Rounded) {
    // ln 2^k = k·ln 2 with ln 2 = H + L to 128 bits (mpmath); H is split into two 32-bit halves
    // so that k·Htop and k·Hbot are exact, and only the sum is rounded. Every exponent of the
    // range, denormals included, is stepped through; each uses the exponent term of the sum.
    constexpr long double kHTop = 0xb17217f7p-32L;
    constexpr long double kHBottom = 0xd1cf79acp-64L;
    constexpr long double kL = -0xd871319ff0342543p-130L;
    for (int k = -16445; k <= 16383; k += 7) {
        const long double kl = static_cast<long double>(k);
        const long double expected = kl * kHTop + (kl * kHBottom + kl * kL);
        EXPECT_TRUE(SameBits(ExtLog(std::ldexp(1.0L, k)), expected)) << "k = " << k;
    }
}

// ---------------------------------------------------------------------------------------------
// Agreement with the C library.

long double UlpsApart(long double a, long double b) {
    if (a == b) return 0.0L;
    const long double ulp = std::fabs(std::nextafter(b, a) - b);
    return std::fabs(a - b) / ulp;
}

TEST(ExtLog, AgreesWithLoglWithinAnUlpOverTheWholeRange) {
    const auto x = RandomWholeRange(200000, 11);
    for (long double v : x) {
        ASSERT_LE(UlpsApart(ExtLog(v), std::log(v)), kUlpsFromLogl) << static_cast<double>(v);
    }
}

TEST(ExtLog, AgreesWithLoglWithinAnUlpNextToOne) {
    for (long double v : NearOne(12)) {
        ASSERT_LE(UlpsApart(ExtLog(v), std::log(v)), kUlpsFromLogl) << static_cast<double>(v - 1.0L);
    }
}

TEST(ExtLog, AgreesWithLoglOnStimulusLikeArguments) {
    std::mt19937_64 rng(13);
    std::uniform_real_distribution<double> u(-3.0, 4.0);
    for (int i = 0; i < 100000; ++i) {
        const long double v = std::pow(10.0L, static_cast<long double>(u(rng))) *
                              (1.0L + static_cast<long double>(rng() >> 11) * 0x1p-116L);
        ASSERT_LE(UlpsApart(ExtLog(v), std::log(v)), kUlpsFromLogl) << static_cast<double>(v);
    }
}

TEST(ExtLog, IsMonotoneAcrossOne) {
    // Below and above 1 the steps of the argument are 2^-64 and 2^-63; the logarithm must rise.
    long double prev = ExtLog(1.0L - 4000 * 0x1p-64L);
    for (int k = -3999; k <= 2000; ++k) {
        const long double x = k < 0 ? 1.0L + k * 0x1p-64L : 1.0L + k * 0x1p-63L;
        const long double y = ExtLog(x);
        ASSERT_GT(y, prev) << "k = " << k;
        prev = y;
    }
}

// ---------------------------------------------------------------------------------------------
// Bit identity of the array function and of every path with the scalar function.

// Arguments that exercise every part: random over the whole range, next to 1, next to each
// table point 1 + j/1024 (and half of it), and powers of two.
std::vector<long double> IdentityArguments() {
    std::vector<long double> x = RandomWholeRange(100000, 21);
    const auto near1 = NearOne(22);
    x.insert(x.end(), near1.begin(), near1.end());
    for (int j = 0; j <= 1024; ++j) {
        const long double c = 1.0L + j / 1024.0L;
        for (long double v : {c, 1.0L / c, c / 2.0L, std::nextafter(c, 0.0L), std::nextafter(c, 4.0L)}) x.push_back(v);
    }
    for (int k = -16445; k <= 16383; k += 3) x.push_back(std::ldexp(1.0L, k));
    x.push_back(LDBL_MAX);
    x.push_back(LDBL_TRUE_MIN);
    return x;
}

TEST(ExtLogArray, IsBitIdenticalToTheScalarFunction) {
    const auto x = IdentityArguments();
    std::vector<long double> y(x.size());
    ExtLogArray(x.data(), y.data(), x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        ASSERT_TRUE(SameBits(y[i], ExtLog(x[i]))) << "argument " << i << " = " << static_cast<double>(x[i]);
    }
}

// Each path for instructions a processor may lack runs where the processor has them and is
// reported skipped, by name, where it does not.
class ExtLogArrayPath : public ::testing::TestWithParam<ExtLogPath> {
protected:
    void SetUp() override {
        if (!ExtLogPathAvailable(GetParam())) GTEST_SKIP() << PathName(GetParam()) << " is not available here";
    }
    static const char* PathName(ExtLogPath path) {
        switch (path) {
            case ExtLogPath::Portable:
                return "the portable path";
            case ExtLogPath::Fma:
                return "the FMA path";
            case ExtLogPath::Avx2:
                return "the AVX2 path";
            case ExtLogPath::Avx512:
                return "the AVX-512 path";
        }
        return "";
    }
};

TEST_P(ExtLogArrayPath, GivesThePortableBits) {
    const auto x = IdentityArguments();
    std::vector<long double> expected(x.size()), y(x.size());
    ExtLogArrayOn(ExtLogPath::Portable, x.data(), expected.data(), x.size());
    ExtLogArrayOn(GetParam(), x.data(), y.data(), x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        ASSERT_TRUE(SameBits(y[i], expected[i])) << "argument " << i << " = " << static_cast<double>(x[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, ExtLogArrayPath,
                         ::testing::Values(ExtLogPath::Fma, ExtLogPath::Avx2, ExtLogPath::Avx512),
                         [](const auto& info) {
                             return info.param == ExtLogPath::Fma    ? "Fma"
                                    : info.param == ExtLogPath::Avx2 ? "Avx2"
                                                                     : "Avx512";
                         });

TEST(ExtLogArray, HandlesEveryLengthAndWorksInPlaceOnEveryPath) {
    // Lengths around the vector widths (tails of 1..7), a denormal in a vector block and in a
    // tail, in place, on the best path and on every other available one.
    const auto source = RandomWholeRange(40, 31);
    const auto onPath = [](int path, const long double* x, long double* y, std::size_t n) {
        if (path < 0)
            ExtLogArray(x, y, n);
        else
            ExtLogArrayOn(static_cast<ExtLogPath>(path), x, y, n);
    };
    for (int path = -1; path <= static_cast<int>(ExtLogPath::Avx512); ++path) {
        if (path >= 0 && !ExtLogPathAvailable(static_cast<ExtLogPath>(path))) continue;
        for (std::size_t n = 0; n <= source.size(); ++n) {
            std::vector<long double> x(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(n));
            if (n > 5) x[5] = 0x1p-16420L;
            if (n > 34) x[34] = 0x1p-16440L;
            std::vector<long double> expected(n);
            for (std::size_t i = 0; i < n; ++i) expected[i] = ExtLog(x[i]);
            std::vector<long double> guarded(n + 1, -7.0L);
            onPath(path, x.data(), guarded.data(), n);
            onPath(path, x.data(), x.data(), n);
            for (std::size_t i = 0; i < n; ++i) {
                ASSERT_TRUE(SameBits(guarded[i], expected[i])) << "path " << path << ", n = " << n << ", i = " << i;
                ASSERT_TRUE(SameBits(x[i], expected[i])) << "in place, path " << path << ", n = " << n << ", i = " << i;
            }
            EXPECT_EQ(guarded[n], -7.0L) << "wrote past the end, path " << path << ", n = " << n;
        }
    }
}

// The differences x − c that ExtLogOfDifferences forms in the vector registers must be the x87
// unit's, bit for bit (the x87 unit rounds to nearest, ties to even, at extended precision):
// c above 0 and below, exponent gaps from 0 to far beyond the 128-bit window (around 1, 63, 64,
// 65, 127, 128 especially), significands that make exact ties and their neighbours,
// cancellation, sums that carry into a new binade, differences that round up into the next
// binade, and negative arguments and results at the bottom of the normal range (left to the x87
// unit).

TEST(ExtLogOfDifferences, FormsTheDifferencesOfTheX87UnitBitForBit) {
    // Without AVX-512 the differences are the x87 unit's own subtractions: nothing to compare.
    if (!ExtLogPathAvailable(ExtLogPath::Avx512))
        GTEST_SKIP() << "the vector differences need AVX-512, which is not available here";
    // Significands at and next to the binade's ends and to its middle, sparse ones, and random
    // ones; each pair of them at each exponent gap, for c > 0 (x above c), and for c < 0 with x
    // above |c| and below it.
    std::vector<std::uint64_t> sigs = {1ULL << 63,
                                       (1ULL << 63) + 1,
                                       (1ULL << 63) + 2,
                                       (1ULL << 63) + 3,
                                       0xC000000000000000ULL,
                                       0xC000000000000001ULL,
                                       0xBFFFFFFFFFFFFFFFULL,
                                       ~0ULL,
                                       ~0ULL - 1,
                                       0x8000000000000800ULL,
                                       0x8000000000000400ULL,
                                       0xAAAAAAAAAAAAAAAAULL};
    std::mt19937_64 rng(41);
    for (int k = 0; k < 6; ++k) sigs.push_back(rng() | (1ULL << 63));
    const unsigned gaps[] = {0, 1, 2, 3, 11, 62, 63, 64, 65, 66, 75, 126, 127, 128, 129, 130, 400};
    std::vector<long double> x, c;
    for (const int kind : {0, 1, 2})
        for (const unsigned gap : gaps)
            for (const std::uint64_t xs : sigs)
                for (const std::uint64_t cs : sigs) {
                    const unsigned cExp = 16383 + 200, xExp = kind == 2 ? cExp - gap : cExp + gap;
                    const long double xv = FromBits(xs, xExp), cv = FromBits(cs, cExp | (kind == 0 ? 0u : 0x8000u));
                    if (kind == 0 && !(xv > cv)) continue;
                    x.push_back(xv);
                    c.push_back(cv);
                }
    // Random ones, and lanes left to the x87 unit: results below the normal range, negative x
    // (with c below it), a difference cancelling to one bit.
    for (int k = 0; k < 4000; ++k) {
        const unsigned cExp = 16383 - 40 + static_cast<unsigned>(rng() % 80);
        const long double cv = FromBits(sigs[rng() % sigs.size()] | (rng() % 2 == 0 ? rng() : 0), cExp);
        x.push_back(FromBits(sigs[rng() % sigs.size()], cExp + static_cast<unsigned>(rng() % 140)));
        c.push_back(k % 2 == 0 || !(x.back() > cv) ? -cv : cv);
    }
    x.push_back(FromBits((1ULL << 63) + 5, 3));
    c.push_back(FromBits((1ULL << 63) + 4, 3));
    x.push_back(-1.0L);
    c.push_back(-3.0L);
    x.push_back(FromBits((1ULL << 63) + 1, 16383));
    c.push_back(1.0L);
    // One c per call: each value's difference in its own block of eight.
    for (std::size_t i = 0; i < x.size(); ++i) {
        std::vector<long double> block(8, x[i]), d(8);
        Platform::ExtLogDetail::Differences(block.data(), c[i], d.data(), block.size());
        const long double expected = x[i] - c[i];
        ASSERT_TRUE(SameBits(d[0], expected) && SameBits(d[7], expected))
            << "x = " << BitsText(x[i]) << ", c = " << BitsText(c[i]) << ": " << BitsText(d[0]) << " for "
            << BitsText(expected);
    }
}

// The logarithms of the differences for every length around the blocks, c of both signs, 0 and
// denormal: ExtLogArray of the x87 differences.
TEST(ExtLogOfDifferences, GivesExtLogArrayOfTheDifferences) {
    std::mt19937_64 rng(43);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const long double c : {0.8L, -3.25L, 0.0L, 1e-4000L, 999.999L})
        for (std::size_t n = 0; n <= 20; ++n) {
            std::vector<long double> x(n);
            for (auto& v : x) v = 1000.0L + 1e6L * static_cast<long double>(unit(rng));
            std::vector<long double> expected(n), y(n + 1, -7.0L);
            for (std::size_t i = 0; i < n; ++i) expected[i] = x[i] - c;
            ExtLogArray(expected.data(), expected.data(), n);
            Platform::ExtLogOfDifferences(x.data(), c, y.data(), n);
            for (std::size_t i = 0; i < n; ++i)
                ASSERT_TRUE(SameBits(y[i], expected[i]))
                    << "c " << static_cast<double>(c) << ", n " << n << ", i " << i;
            EXPECT_EQ(y[n], -7.0L) << "wrote past the end, n = " << n;
        }
}

TEST(LnArray, GivesLnOfEachValueOrRaisesLnsErrorOfTheFirstItRejects) {
    constexpr long double kInf = std::numeric_limits<long double>::infinity();
    constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();
    enum class Raises { Nothing, InvalidOp, ZeroDivide };
    struct Case {
        const char* name;
        std::vector<long double> x;
        Raises raises;
    } cases[] = {
        {"positive values, a denormal and a tail",
         {0.5L, 3.0L, 0x1p-16440L, 1e4000L, 1.0L, 7.0L, 2.5L, 9.0L, 11.0L},
         Raises::Nothing},
        {"an infinity stays infinite", {2.0L, kInf, 5.0L}, Raises::Nothing},
        {"zero before a negative value", {2.0L, 0.0L, -1.0L}, Raises::ZeroDivide},
        {"a negative value before zero", {2.0L, -1.0L, 0.0L}, Raises::InvalidOp},
        {"NaN", {kNaN, 2.0L}, Raises::InvalidOp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<long double> y(c.x.size());
        switch (c.raises) {
            case Raises::Nothing:
                Platform::LnArray(c.x.data(), y.data(), c.x.size());
                for (std::size_t i = 0; i < c.x.size(); ++i) EXPECT_TRUE(SameBits(y[i], Platform::Ln(c.x[i]))) << i;
                break;
            case Raises::InvalidOp:
                EXPECT_THROW(Platform::LnArray(c.x.data(), y.data(), c.x.size()), Platform::EInvalidOp);
                break;
            case Raises::ZeroDivide:
                EXPECT_THROW(Platform::LnArray(c.x.data(), y.data(), c.x.size()), Platform::EZeroDivide);
                break;
        }
    }
}

// The paths of QuickLogArray: the C library's logarithm, and four and eight at a time where the
// processor has AVX2 and AVX-512 (skipped by name where it has not).
class QuickLogArrayPath : public ExtLogArrayPath {};

TEST_P(QuickLogArrayPath, IsWithinAnUlpOfADoubleForEveryLengthAndInPlace) {
    // Arguments over the doubles' range and next to 1, where the logarithm is smallest and its
    // relative error hardest to keep; lengths with every tail of the four- and eight-wide
    // vectors; the element after the last untouched.
    std::mt19937_64 rng(47);
    std::vector<double> source;
    for (int i = 0; i < 2000; ++i)
        source.push_back(
            std::ldexp(1.0 + static_cast<double>(rng() >> 12) * 0x1p-52, static_cast<int>(rng() % 2000) - 1000));
    for (int i = 0; i < 2000; ++i) source.push_back(1.0 + (static_cast<double>(rng() >> 11) * 0x1p-53 - 0.5) * 0x1p-20);
    // Exactly 1 and the largest double in the first block of four, a denormal in the second.
    source.insert(source.begin() + 1, {1.0, DBL_MAX});
    source.insert(source.begin() + 6, 0x1.8p-1060);
    for (const std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5},
                                std::size_t{6}, std::size_t{7}, std::size_t{9}, std::size_t{13}, source.size()}) {
        std::vector<double> x(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(n));
        std::vector<double> guarded(n + 1, -7.0);
        Platform::QuickLogArrayOn(GetParam(), x.data(), guarded.data(), n);
        Platform::QuickLogArrayOn(GetParam(), x.data(), x.data(), n);
        for (std::size_t i = 0; i < n; ++i) {
            const long double exact = ExtLog(source[i]);
            // ln 1 = 0 must come out exactly (ilogb of 0 has no meaning).
            const long double ulp =
                exact == 0.0L ? 0.0L : std::ldexp(1.0L, std::ilogb(static_cast<double>(exact)) - 52);
            ASSERT_LE(std::fabs(guarded[i] - exact), ulp) << "x = " << source[i];
            ASSERT_EQ(x[i], guarded[i]) << "in place, n = " << n << ", i = " << i;
        }
        EXPECT_EQ(guarded[n], -7.0) << "wrote past the end, n = " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, QuickLogArrayPath,
                         ::testing::Values(ExtLogPath::Portable, ExtLogPath::Avx2, ExtLogPath::Avx512),
                         [](const auto& info) {
                             return info.param == ExtLogPath::Portable ? "Portable"
                                    : info.param == ExtLogPath::Avx2   ? "Avx2"
                                                                       : "Avx512";
                         });

// ---------------------------------------------------------------------------------------------
// The last step: a double-double rounded to the extended format.

TEST(ExtLogRounding, MatchesTheX87SumOfTheTwoDoubles) {
    // The x87 unit adds two doubles exactly and rounds once: an independent reference.
    std::mt19937_64 rng(41);
    std::uniform_int_distribution<int> expo(-70, 14);
    std::uniform_int_distribution<int> gap(50, 75);
    for (int i = 0; i < 200000; ++i) {
        double hi = std::ldexp(1.0 + static_cast<double>(rng() >> 12) * 0x1p-52, expo(rng));
        if (i % 4 == 0) hi = std::ldexp(1.0, expo(rng));  // powers of 2: the binade below
        if (rng() & 1) hi = -hi;
        double lo = std::ldexp(static_cast<double>(rng() >> 11) * 0x1p-53, std::ilogb(hi) - gap(rng));
        if (i % 3 == 0) lo = std::ldexp(static_cast<double>(rng() % 4096), std::ilogb(hi) - 75);  // ties
        if (rng() & 1) lo = -lo;
        const long double expected = static_cast<long double>(hi) + static_cast<long double>(lo);
        ASSERT_TRUE(SameBits(Platform::ExtLogDetail::RoundToExtended(hi, lo, 0.0), expected))
            << std::hexfloat << hi << " + " << lo;
    }
}

struct TieCase {
    const char* name;
    double hi, lo, lo2;
    long double expected;
};

// hi + lo exactly on a midpoint; lo2 beyond it moves the result, otherwise ties go to even.
const TieCase kTieCases[] = {
    {"above 1, even kept", 1.0, 0x1p-64, 0.0, 1.0L},
    {"above 1, third part beyond", 1.0, 0x1p-64, 0x1p-200, 1.0L + 0x1p-63L},
    {"above 1, third part back", 1.0, 0x1p-64, -0x1p-200, 1.0L},
    {"below 1 (the finer binade), even kept", 1.0, -0x1p-65, 0.0, 1.0L},
    {"below 1, third part beyond", 1.0, -0x1p-65, -0x1p-200, 1.0L - 0x1p-64L},
    {"below 1, third part back", 1.0, -0x1p-65, 0x1p-200, 1.0L},
    {"odd neighbour below, ties to the even one above", 1.0 + 0x1p-52, 0x1p-64 + 0x1p-63, 0.0,
     1.0L + 0x1p-52L + 0x1p-62L},
    {"negative, third part beyond", -1.0, -0x1p-64, -0x1p-200, -1.0L - 0x1p-63L},
    {"negative, third part back", -1.0, -0x1p-64, 0x1p-200, -1.0L},
    {"negative, below the power of 2 in magnitude, beyond", -0x1p-63, 0x1p-128, 0x1p-250, -0x1p-63L + 0x1p-127L},
    {"a zero sum is +0", 0.0, 0.0, 0.0, 0.0L},
};

void PrintTo(const TieCase& c, std::ostream* os) { *os << c.name; }

class ExtLogTie : public ::testing::TestWithParam<TieCase> {};

TEST_P(ExtLogTie, IsBrokenByTheThirdPart) {
    const TieCase& c = GetParam();
    const long double got = Platform::ExtLogDetail::RoundToExtended(c.hi, c.lo, c.lo2);
    EXPECT_TRUE(SameBits(got, c.expected)) << c.name << ": got " << std::hexfloat << got;
}

INSTANTIATE_TEST_SUITE_P(Table, ExtLogTie, ::testing::ValuesIn(kTieCases));

}  // namespace
