// The number notations on 80-bit patterns that arithmetic never produces but raw memory can
// hold (found by fuzz/notation.cpp): each is written as the value the FPU reads it as, which
// is what every comparison and operation in the program sees.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <string>

#include "analysis/UNotation.h"
#include "platform/ExtendedBits.h"
#include "platform/Locale.h"

namespace {

// The pattern: sign and exponent field (16 bits), then the 64-bit significand with its explicit
// integer bit.
long double Pattern(std::uint16_t signExponent, std::uint64_t significand) {
    return Platform::FromBits(significand, signExponent);
}

struct Case {
    const char* what;
    std::uint16_t signExponent;
    std::uint64_t significand;
    long double read;  // the value the FPU reads (Intel SDM vol. 1, 8.2.2: a pseudo-denormal is
                       // read with exponent 1; unnormals and pseudo-infinities are invalid)
};

const Case kCases[] = {
    {"pseudo-denormal, the smallest normal's significand", 0x0000, 0x8000000000000000ULL, LDBL_MIN},
    // the fuzzer's finding: General gave 3.2308619692751523E-4932, the significand without its
    // integer bit
    {"pseudo-denormal found by fuzzing", 0x0000, 0xFB00E2FFFB002F00ULL, Pattern(0x0001, 0xFB00E2FFFB002F00ULL)},
    {"negative pseudo-denormal", 0x8000, 0xC000000000000000ULL, -1.5L * LDBL_MIN},
    {"unnormal with the exponent of 1", 0x3FFF, 0x0000000000000001ULL, __builtin_nanl("")},
    {"pseudo-infinity", 0x7FFF, 0x0000000000000000ULL, __builtin_nanl("")},
    {"pseudo-NaN", 0x7FFF, 0x4000000000000000ULL, __builtin_nanl("")},
};

TEST(NotationOnRawPatterns, EachPatternIsWrittenAsTheValueTheFpuReads) {
    Platform::SetDecimalSeparator('.');
    for (const Case& c : kCases) {
        const long double raw = Pattern(c.signExponent, c.significand);
        EXPECT_EQ(UNotation::General(raw, 18, 4), UNotation::General(c.read, 18, 4)) << c.what;
        EXPECT_EQ(UNotation::FixedDecimals(raw, 18, 18), UNotation::FixedDecimals(c.read, 18, 18)) << c.what;
        EXPECT_EQ(UNotation::FixedField(raw, 30, 20), UNotation::FixedField(c.read, 30, 20)) << c.what;
    }
}

}  // namespace
