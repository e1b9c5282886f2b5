#!/usr/bin/env python3
"""theta1's profile interval computed with 40 significant digits (mpmath), for files whose
smallest SSE is the limit as theta1 -> -inf (ln R linear in S): that limit is the reference SSE,
and each end is the root of N ln(SSE_theta / SSE_limit) - chi2_1(0.95) near the start given.

Usage: tests/data/profiles/theta_exact.py FILE.csv THETA_START...   (mpmath 1.3)
Prints the limit SSE and each root with 20 digits.
"""
import csv
import sys

import mpmath as mp

mp.mp.dps = 40
Q = mp.mpf("3.841458820694125958361375437362596846")

rows = list(csv.reader(open(sys.argv[1], newline="")))[1:]
s = [mp.mpf(r[1]) for r in rows]
y = [mp.log(mp.mpf(r[2])) for r in rows]
n = len(s)
ybar = sum(y) / n
cyy = sum((v - ybar) ** 2 for v in y)


def sse(theta):
    x = [mp.log(v - theta) for v in s]
    xbar = sum(x) / n
    cxx = sum((v - xbar) ** 2 for v in x)
    cxy = sum((a - xbar) * (b - ybar) for a, b in zip(x, y))
    return cyy - cxy**2 / cxx


sbar = sum(s) / n
css = sum((v - sbar) ** 2 for v in s)
csy = sum((a - sbar) * (b - ybar) for a, b in zip(s, y))
limit = cyy - csy**2 / css
print("limit SSE", mp.nstr(limit, 20))
for start in sys.argv[2:]:
    print("end", mp.nstr(mp.findroot(lambda t: n * mp.log(sse(t) / limit) - Q, mp.mpf(start)), 20))
