// The bit pattern of an 80-bit extended real: the 16 bits of sign and biased exponent and the
// 64-bit significand with its explicit integer bit. For tests, benchmarks and fuzz targets
// that build values bit by bit or compare results bit for bit.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

static_assert(std::numeric_limits<long double>::digits == 64, "magest needs the 80-bit extended real");

namespace Platform {

// The extended real with this sign-and-exponent field and this significand.
inline long double FromBits(std::uint64_t significand, std::uint64_t signExponent) {
    unsigned char bytes[sizeof(long double)] = {};
    const auto top = static_cast<std::uint16_t>(signExponent);
    std::memcpy(bytes, &significand, 8);
    std::memcpy(bytes + 8, &top, 2);
    long double x;
    std::memcpy(&x, bytes, sizeof x);
    return x;
}

// The significand and the sign-and-exponent field of x.
inline void ToBits(long double x, std::uint64_t& significand, std::uint64_t& signExponent) {
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &x, sizeof x);
    std::uint16_t top = 0;
    std::memcpy(&significand, bytes, 8);
    std::memcpy(&top, bytes + 8, 2);
    signExponent = top;
}

// x's bits as text for messages: the sign-and-exponent field and the significand in hexadecimal,
// "SSEE:SSSSSSSSSSSSSSSS".
inline std::string BitsText(long double x) {
    std::uint64_t significand = 0, signExponent = 0;
    ToBits(x, significand, signExponent);
    char text[32];
    std::snprintf(text, sizeof text, "%04llX:%016llX", static_cast<unsigned long long>(signExponent),
                  static_cast<unsigned long long>(significand));
    return text;
}

// Whether a and b have the same ten bytes (a NaN equals itself, +0 differs from −0).
inline bool SameBits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

}  // namespace Platform
