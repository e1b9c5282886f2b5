// Driver for scripts/check_extlog_accuracy.py: reads extended reals as exact bit patterns, one per
// line ("<significand hex> <sign-and-exponent hex>"), and writes ExtLog of each in the same form.
// Every argument is also run through every available path of ExtLogArray and through the scalar
// ExtLog; any difference in the bits is reported on standard error and makes the exit status 1.
// With --parts each line also carries the unrounded parts hi, lo, lo2 (bits of the doubles).
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ExtLog.h"
#include "platform/ExtendedBits.h"

namespace {

using Platform::FromBits;
using Platform::SameBits;
using Platform::ToBits;

std::string ReadAll(std::FILE* f) {
    std::string text;
    char buf[1 << 16];
    std::size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, got);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const bool parts = argc > 1 && std::string_view(argv[1]) == "--parts";
    const std::string text = ReadAll(stdin);
    std::vector<long double> x;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        while (p < end && (*p == ' ' || *p == '\n' || *p == '\r')) ++p;
        if (p >= end) break;
        std::uint64_t sig = 0, se = 0;
        auto r1 = std::from_chars(p, end, sig, 16);
        if (r1.ec != std::errc()) {
            std::fputs("extlog_values: bad input\n", stderr);
            return 2;
        }
        p = r1.ptr;
        while (p < end && *p == ' ') ++p;
        auto r2 = std::from_chars(p, end, se, 16);
        if (r2.ec != std::errc()) {
            std::fputs("extlog_values: bad input\n", stderr);
            return 2;
        }
        p = r2.ptr;
        x.push_back(FromBits(sig, se));
    }

    std::vector<long double> y(x.size());
    Platform::ExtLogArray(x.data(), y.data(), x.size());

    int status = 0;
    std::vector<long double> other(x.size());
    const Platform::ExtLogPath paths[] = {Platform::ExtLogPath::Portable, Platform::ExtLogPath::Fma,
                                          Platform::ExtLogPath::Avx2, Platform::ExtLogPath::Avx512};
    for (auto path : paths) {
        if (!Platform::ExtLogPathAvailable(path)) continue;
        Platform::ExtLogArrayOn(path, x.data(), other.data(), x.size());
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (!SameBits(other[i], y[i])) {
                std::fprintf(stderr, "path %d differs at argument %zu\n", static_cast<int>(path), i);
                status = 1;
            }
        }
    }
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (!SameBits(Platform::ExtLog(x[i]), y[i])) {
            std::fprintf(stderr, "scalar ExtLog differs at argument %zu\n", i);
            status = 1;
        }
    }

    std::string out;
    out.reserve(x.size() * 24);
    char buf[64];
    char pbuf[96];
    for (std::size_t i = 0; i < y.size(); ++i) {
        std::uint64_t sig, se;
        ToBits(y[i], sig, se);
        char* q = std::to_chars(buf, buf + 32, sig, 16).ptr;
        *q++ = ' ';
        q = std::to_chars(q, buf + 64, se, 16).ptr;
        out.append(buf, q);
        if (parts) {
            double d[3];
            Platform::ExtLogDetail::Parts(x[i], d[0], d[1], d[2]);
            char* r = pbuf;
            for (double v : d) {
                std::uint64_t bits;
                std::memcpy(&bits, &v, 8);
                *r++ = ' ';
                r = std::to_chars(r, pbuf + sizeof pbuf, bits, 16).ptr;
            }
            out.append(pbuf, r);
        }
        out.push_back('\n');
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return status;
}
