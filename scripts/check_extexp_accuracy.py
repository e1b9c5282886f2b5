#!/usr/bin/env python3
"""Checks Platform::ExtExp, and the C library's expl on this processor, against mpmath.

The driver (bench/extexp_values, built in the build folder) prints, for extended reals given by
their exact bits, ExtExp's result and expl's. This script computes exp x with mpmath at 200 bits
and reports, per set of arguments, how many results of each are not the nearest extended value,
the largest error in ulps, and for ExtExp's misses the distance of exp x from the rounding
midpoint (relative to exp x).

Usage: python3 scripts/check_extexp_accuracy.py [--driver build/bench/extexp_values]
                                                [--random 200000] [--seed 1]
Exit status 0 when every normal ExtExp result is the nearest extended value or within 2^-80
(relative) of a midpoint; denormal results are rounded twice and only reported.
"""
import argparse
import random
import subprocess
import sys

from mpmath import mp, mpf, exp, frexp, nint, ldexp, log

mp.prec = 200
BIAS = 16383


def value_of(sig, se):
    bexp = se & 0x7FFF
    v = ldexp(mpf(sig), (bexp if bexp else 1) - BIAS - 63)
    return -v if se & 0x8000 else v


def bits_of(v):
    """The extended real nearest to v, as (sig, se): exact for values with 64 bits or fewer."""
    if v == 0:
        return 0, 0
    sign = 0x8000 if v < 0 else 0
    m, e = frexp(abs(v))  # 0.5 ≤ m < 1
    sig = int(nint(m * mpf(2) ** 64))
    if sig == 1 << 64:
        sig, e = 1 << 63, e + 1
    bexp = e - 1 + BIAS
    if bexp <= 0:  # denormal
        sig = int(nint(abs(v) * mpf(2) ** (BIAS - 1 + 63)))
        return sig, sign
    return sig, sign | bexp


def ulps(sig, se, v):
    """How far the extended real (sig, se) is from v, in units of the last place at v."""
    got = value_of(sig, se)
    m, e = frexp(abs(v))
    unit = mpf(2) ** max(e - 64, 1 - BIAS - 63)
    return abs(got - v) / unit


def argument_sets(rng, n):
    def ext(v):
        return bits_of(mpf(v))
    ln2_64 = log(2) / 64
    return [
        ("|x| < 1", [ext(rng.uniform(-1, 1) * 2.0 ** -rng.randrange(0, 40)) for _ in range(n)]),
        ("|x| < 60 (the analysis's)", [ext(rng.uniform(-60, 60)) for _ in range(n)]),
        ("whole range", [ext(rng.uniform(-11399, 11356)) for _ in range(n // 4)]),
        ("next to k·ln2/64", [bits_of(nint(k * ln2_64 * mpf(2) ** 50) / mpf(2) ** 50 + rng.randrange(-2**20, 2**20) * mpf(2) ** -70)
                              for k in (rng.randrange(-200000, 200000) for _ in range(n // 4))]),
        ("denormal results", [ext(rng.uniform(-11399.5, -11355.2)) for _ in range(n // 20)]),
    ]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--driver", default="build/bench/extexp_values")
    ap.add_argument("--random", type=int, default=200000)
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    failed = False
    for name, xs in argument_sets(rng, args.random):
        text = "".join(f"{s:x} {e:x}\n" for s, e in xs)
        out = subprocess.run([args.driver], input=text, capture_output=True, text=True, check=True).stdout.split("\n")
        ours_missed = libm_missed = 0
        ours_max = libm_max = mpf(0)
        closest = None
        for (s, e), line in zip(xs, out):
            os_, oe, ls, le = (int(t, 16) for t in line.split())
            v = exp(value_of(s, e))
            nearest = bits_of(v)
            u = ulps(os_, oe, v)
            ours_max = max(ours_max, u)
            if (os_, oe) != nearest:
                ours_missed += 1
                mid_gap = abs(u - mpf(0.5))  # in ulps; relative to v about gap·2^-63
                closest = mid_gap if closest is None else min(closest, mid_gap)
                if mid_gap * mpf(2) ** -63 > mpf(2) ** -80 and nearest[1] & 0x7FFF != 0:
                    failed = True
            libm_max = max(libm_max, ulps(ls, le, v))
            libm_missed += (ls, le) != nearest
        extra = f"; misses (denormal results only unless the exit status is 1) lie within {float(closest):.3g} ulp of a midpoint" if closest is not None else ""
        print(f"{name:28} {len(xs):7} args: ExtExp not nearest {ours_missed}, max {float(ours_max):.4f} ulp{extra};"
              f" expl not nearest {libm_missed}, max {float(libm_max):.4f} ulp")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
