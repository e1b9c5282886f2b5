#include "platform/Utf8.h"

#include <cstdint>
#include <cstring>

namespace Platform {

namespace {

// Byte length of the UTF-8 sequence that starts with lead, 0 when lead cannot start one.
std::size_t LengthByLead(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Whether none of the eight bytes at `p` has its high bit set.
bool EightAscii(const char* p) {
    std::uint64_t eight = 0;
    std::memcpy(&eight, p, sizeof eight);
    return (eight & 0x8080808080808080ULL) == 0;
}

}  // namespace

char32_t Utf8CodePoint(std::string_view ch) {
    const auto b = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(ch[i])); };
    switch (ch.size()) {
        case 1:
            return b(0);
        case 2:
            return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
        case 3:
            return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
        default:
            return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    }
}

std::size_t Utf8CharLength(std::string_view text) {
    if (text.empty()) return 0;
    const std::size_t length = LengthByLead(static_cast<unsigned char>(text[0]));
    if (length == 0 || text.size() < length) return 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[k]) & 0xC0) != 0x80) return 0;
    // No overlong form, no surrogate, nothing beyond U+10FFFF.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    const char32_t code = Utf8CodePoint(text.substr(0, length));
    if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

std::size_t FirstNonUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        // Plain ASCII, eight bytes at a time.
        while (i + 8 <= bytes.size() && EightAscii(bytes.data() + i)) i += 8;
        if (i >= bytes.size()) break;
        const std::size_t length = Utf8CharLength(bytes.substr(i));
        if (length == 0) return i;
        i += length;
    }
    return std::string_view::npos;
}

}  // namespace Platform
