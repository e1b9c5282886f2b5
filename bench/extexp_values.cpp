// Driver for scripts/check_extexp_accuracy.py: reads extended reals as exact bit patterns, one per
// line ("<significand hex> <sign-and-exponent hex>"), and writes, in the same form, ExtExp of each
// and the C library's expl of each on this processor, separated by a blank.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/ExtExp.h"
#include "platform/ExtendedBits.h"

namespace {

void Print(long double y) {
    std::uint64_t sig = 0, se = 0;
    Platform::ToBits(y, sig, se);
    std::printf("%llx %llx", static_cast<unsigned long long>(sig), static_cast<unsigned long long>(se));
}

}  // namespace

int main() {
    char line[128];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        const std::string text(line);
        std::uint64_t sig = 0, se = 0;
        const char* p = text.data();
        const char* end = p + text.size();
        const auto r1 = std::from_chars(p, end, sig, 16);
        const auto r2 = std::from_chars(r1.ptr + 1, end, se, 16);
        if (r1.ec != std::errc() || r2.ec != std::errc()) {
            std::fputs("extexp_values: bad input\n", stderr);
            return 2;
        }
        const long double x = Platform::FromBits(sig, se);
        Print(Platform::ExtExp(x));
        std::fputc(' ', stdout);
        Print(std::exp(x));
        std::fputc('\n', stdout);
    }
    return 0;
}
