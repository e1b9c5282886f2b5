#!/usr/bin/env python3
"""Checks Platform::ExtLog against mpmath on random and hard arguments.

The arguments are extended reals given by their exact bits. The driver program
(bench/extlog_values, built in the build folder) computes ExtLog of each on every available path,
fails if any two paths differ in a bit, and prints the results as exact bits. This script
computes ln x with mpmath at 140 bits and reports, per set of arguments, the largest error in
units in the last place of the result, the number of results that are not the nearest extended
value, and for those the distance of ln x from the rounding midpoint relative to |ln x| (which
must stay below 2^-70). It also reports the largest relative error of the unrounded result
hi + lo + lo2 (the method's own accuracy, which bounds how close to a midpoint ln x must lie
for the rounding to go wrong).

Usage: python3 scripts/check_extlog_accuracy.py [--driver build-extlog/bench/extlog_values]
                                                [--random 1000000] [--seed 1] [--jobs 2]
Exit status 0 when every result is within 0.5 ulp + 2^-70 relative and all paths agree.
"""
import argparse
import math
import multiprocessing
import os
import random
import struct
import subprocess
import sys

from mpmath import libmp

PREC = 140                  # bits of the reference logarithm
BIAS = 16383
TOP = 1 << 63
MASK64 = (1 << 64) - 1
ALLOWED_REL = 2.0 ** -70    # allowed distance beyond half an ulp, relative to |ln x|

TABLE_BITS = 10
INVC_BITS = 40


# ---------------------------------------------------------------------------------------------
# Extended reals as (significand, sign-and-exponent) pairs.

def value_of(sig, se):
    """The exact value of an extended real as an mpmath mpf tuple."""
    bexp = se & 0x7FFF
    e = (bexp if bexp else 1) - BIAS - 63
    v = libmp.from_man_exp(sig, e)
    return libmp.mpf_neg(v) if se & 0x8000 else v


def nearest_ext(v):
    """The positive normal extended real nearest to the positive mpf v, as (sig, se)."""
    man, e = libmp.to_man_exp(libmp.mpf_pos(v, 64, 'n'))
    shift = 63 - man.bit_length() + 1
    man <<= shift
    e -= shift
    return man, e + 63 + BIAS


def step(sig, se, k):
    """The extended real k places above (k > 0) or below a positive normal (sig, se)."""
    bexp = se & 0x7FFF
    n = (bexp << 63) | (sig - TOP)       # order-preserving integer for normal positives
    n += k
    bexp, frac = n >> 63, n & (TOP - 1)
    return frac | TOP, bexp


# ---------------------------------------------------------------------------------------------
# Argument sets.

def random_full(rng, n):
    """Random exponents over the whole range and random significands, denormals included."""
    out = []
    for _ in range(n):
        bexp = rng.randrange(0, 0x7FFF)
        if bexp == 0:
            sig = rng.getrandbits(63) >> rng.randrange(0, 63)
            sig = sig or 1
        else:
            sig = rng.getrandbits(63) | TOP
        out.append((sig, bexp))
    return out


def random_stimuli(rng, n):
    """Log-uniform over 1e-3 .. 1e4, the range of stimuli minus a threshold, with random bits."""
    out = []
    for _ in range(n):
        bexp = BIAS + rng.randrange(-10, 14)
        out.append((rng.getrandbits(63) | TOP, bexp))
    return out


def near_one(rng, n_steps, n_random):
    """1 ± k ulps, and 1 ± 2^-s·(random significand) for every s, both sides."""
    out = []
    one = (TOP, BIAS)
    out.append(one)
    for k in range(1, n_steps + 1):
        out.append(step(*one, k))
        out.append(step(*one, -k))
    for s in range(1, 65):
        for _ in range(n_random):
            d = libmp.from_man_exp(rng.getrandbits(64) | (1 << 63), -63 - s)
            out.append(nearest_ext(libmp.mpf_add(libmp.fone, d, 200)))
            out.append(nearest_ext(libmp.mpf_sub(libmp.fone, d, 200)))
    return out


def table_points(rng, width):
    """Arguments whose significand is next to 1/C_j for every table entry j, so that the reduced
    argument r is tiny and the table value carries the result, with exponents that make the
    integer part cancel against it (e + k = 0) and others."""
    out = []
    for j in range((1 << TABLE_BITS) + 1):
        c = libmp.mpf_add(libmp.fone, libmp.from_man_exp(j, -TABLE_BITS), 200)
        invc = libmp.mpf_div(libmp.fone, c, INVC_BITS, 'n')
        m0 = nearest_ext(libmp.mpf_div(libmp.fone, invc, 200))
        for e in (0, -1, 1, rng.randrange(-16000, 16000)):
            base = (m0[0], m0[1] + e)
            for k in range(-width, width + 1):
                out.append(step(*base, k))
    return out


def result_edges(width):
    """Arguments whose logarithm is next to ±2^k (the result changes binade there)."""
    out = []
    for k in range(-62, 14):
        for sign in (1, -1):
            t = libmp.from_man_exp(sign, k)
            x = libmp.mpf_exp(t, 200)
            base = nearest_ext(x)
            for d in range(-width, width + 1):
                s, e = step(*base, d)
                if 0 < e < 0x7FFF:
                    out.append((s, e))
    return out


def extremes():
    """Powers of 2 of every exponent (denormal ones included), the largest value, the smallest
    normal and denormal, and their neighbours."""
    out = []
    for bexp in range(1, 0x7FFF):
        out.append((TOP, bexp))
    for shift in range(0, 64):
        out.append((TOP >> shift, 0))           # denormal powers of 2 down to 2^-16445
    out += [(MASK64, 0x7FFE), (MASK64 - 1, 0x7FFE), (TOP | 1, 1), (TOP - 1, 0), (1, 0), (2, 0),
            (3, 0), (TOP - 2, 0)]
    return out


# ---------------------------------------------------------------------------------------------
# Checking.

def double_value(bits):
    return libmp.from_float(struct.unpack("<d", struct.pack("<Q", bits))[0])


def check_chunk(pairs):
    """Returns (count, max |error| in ulp, argument of it, misrounded [(x, y, rel distance)],
    failures beyond the allowed bound, max relative error of the unrounded parts)."""
    max_err, max_arg, bad, fails, max_parts = 0.0, None, [], [], 0.0
    for (xs, xe), (ys, ye, parts) in pairs:
        x = value_of(xs, xe)
        exact = libmp.mpf_log(x, PREC)
        unrounded = libmp.fzero
        for bits in parts:
            unrounded = libmp.mpf_add(unrounded, double_value(bits))   # exact
        if exact != libmp.fzero:
            rel = libmp.to_float(libmp.mpf_div(libmp.mpf_abs(libmp.mpf_sub(unrounded, exact, PREC)),
                                               libmp.mpf_abs(exact), 60))
            max_parts = max(max_parts, rel)
        if ys == 0 and (ye & 0x7FFF) == 0:
            if exact != libmp.fzero:
                fails.append(((xs, xe), (ys, ye), 'zero result'))
            continue
        y = value_of(ys, ye)
        ybexp = ye & 0x7FFF
        ulp = libmp.from_man_exp(1, ybexp - BIAS - 63)
        diff = libmp.mpf_sub(y, exact, PREC)
        err = libmp.to_float(libmp.mpf_div(diff, ulp, 60))
        if abs(err) > max_err:
            max_err, max_arg = abs(err), (xs, xe)
        # The midpoint between y and its neighbour on the side of the exact value; below a power
        # of 2 (toward zero) the spacing is half an ulp.
        toward_zero = (err > 0) == (not (ye & 0x8000))
        half = libmp.mpf_shift(ulp, -2 if (ys == TOP and toward_zero) else -1)
        if libmp.mpf_cmp(libmp.mpf_abs(diff), half) > 0:
            mid = libmp.mpf_sub(y, half, PREC) if err > 0 else libmp.mpf_add(y, half, PREC)
            rel = libmp.to_float(libmp.mpf_div(libmp.mpf_abs(libmp.mpf_sub(exact, mid, PREC)),
                                               libmp.mpf_abs(exact), 60))
            bad.append(((xs, xe), (ys, ye), rel))
            if rel > ALLOWED_REL:
                fails.append(((xs, xe), (ys, ye), rel))
    return len(pairs), max_err, max_arg, bad, fails, max_parts


def run_driver(driver, args):
    text = "".join(f"{s:x} {e:x}\n" for s, e in args).encode()
    proc = subprocess.run([driver, "--parts"], input=text, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if proc.returncode not in (0, 1):
        sys.exit(f"driver failed: {proc.stderr.decode()}")
    results = []
    for line in proc.stdout.decode().split("\n"):
        if line:
            f = [int(v, 16) for v in line.split()]
            results.append((f[0], f[1], tuple(f[2:5])))
    if len(results) != len(args):
        sys.exit("driver returned the wrong number of results")
    return results, proc.returncode == 0, proc.stderr.decode()


def fmt_ext(p):
    s, e = p[0], p[1]
    sign = "-" if e & 0x8000 else ""
    return f"{sign}0x{s:016x}p{max(e & 0x7FFF, 1) - BIAS - 63:+d}"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--driver", default=os.path.join(here, "..", "build-extlog", "bench", "extlog_values"))
    ap.add_argument("--random", type=int, default=1_000_000, help="random arguments over the whole range")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=2)
    opts = ap.parse_args()

    rng = random.Random(opts.seed)
    sets = [
        ("random, whole range", random_full(rng, opts.random)),
        ("random, 1e-3..1e4", random_stimuli(rng, max(opts.random // 10, 1000))),
        ("near 1", near_one(rng, 20000, 200)),
        ("next to table points", table_points(rng, 3)),
        ("results next to powers of 2", result_edges(3)),
        ("powers of 2 and extremes", extremes()),
    ]

    ok = True
    total, total_bad, worst_err, worst_rel, worst_parts = 0, 0, 0.0, 0.0, 0.0
    with multiprocessing.Pool(opts.jobs) as pool:
        for name, args in sets:
            results, same, msg = run_driver(opts.driver, args)
            if not same:
                ok = False
                print(f"{name}: paths differ:\n{msg[:2000]}")
            pairs = list(zip(args, results))
            size = max(1000, len(pairs) // (opts.jobs * 8))
            chunks = [pairs[i:i + size] for i in range(0, len(pairs), size)]
            n, max_err, max_arg, bad, fails, max_parts = 0, 0.0, None, [], [], 0.0
            for cn, cerr, carg, cbad, cfails, cparts in pool.imap(check_chunk, chunks):
                n += cn
                max_parts = max(max_parts, cparts)
                if cerr > max_err:
                    max_err, max_arg = cerr, carg
                bad += cbad
                fails += cfails
            total += n
            total_bad += len(bad)
            worst_err = max(worst_err, max_err)
            line = f"{name}: {n} arguments, max error {max_err:.6f} ulp at {fmt_ext(max_arg)}"
            worst_parts = max(worst_parts, max_parts)
            line += f", unrounded result within 2^{math.log2(max_parts) if max_parts else -math.inf:.1f}"
            line += f", {len(bad)} not correctly rounded"
            if bad:
                closest = max(b[2] for b in bad)
                worst_rel = max(worst_rel, closest)
                line += f" (largest distance from the midpoint 2^{math.log2(closest):.1f} relative)"
            print(line, flush=True)
            for b in bad[:10]:
                print(f"    x = {fmt_ext(b[0])}: got {fmt_ext(b[1])}, ln x is 2^{math.log2(b[2]):.1f} "
                      f"(relative) beyond the midpoint")
            if fails:
                ok = False
                for f in fails[:10]:
                    print(f"    FAIL x = {fmt_ext(f[0])}: got {fmt_ext(f[1])}: {f[2]}")
    print(f"total: {total} arguments, max error {worst_err:.6f} ulp, unrounded result within "
          f"2^{math.log2(worst_parts):.1f} relative, {total_bad} not correctly rounded"
          + (f" (all within 2^{math.log2(worst_rel):.1f} relative of a midpoint)" if total_bad else ""))
    print("OK" if ok else "FAILED")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
