#!/usr/bin/python3
"""Reference 95 % profile-likelihood intervals of the threshold power function
R = k1 (S - theta1)^Beta1, computed independently of magest with numpy and scipy (double
precision): every profile is fitted with scipy's least_squares (the two other parameters free,
from several starts) and minimize_scalar, the interval ends are the roots of
N ln(SSE_p / SSE_min) - chi2_1(0.95) found with brentq; an end is "null" when the profile stays
below the quantile up to the end of the parameter's range that a search of 60 doublings reaches.

Usage: tests/data/profiles/profile_reference.py FILE.csv...   (prints one line per file)
Needs python3-numpy and python3-scipy.
"""
import csv
import math
import sys

import numpy as np
from scipy.optimize import brentq, least_squares, minimize_scalar
from scipy.stats import chi2

Q = chi2.ppf(0.95, 1)


def read(path):
    with open(path, newline="") as f:
        rows = list(csv.reader(f))[1:]
    s = np.array([float(r[1]) for r in rows])
    y = np.log(np.array([float(r[2]) for r in rows]))
    return s, y


def sse_theta(s, y, theta):
    """min over ln k1, Beta1 at theta: least_squares from the regression's neighbourhood."""
    x = np.log(s - theta)
    fit = least_squares(lambda p: y - p[0] - p[1] * x, [y.mean(), 0.5], method="lm", xtol=1e-15, ftol=1e-15)
    return float(np.sum(fit.fun ** 2))


def min_over_theta(s, y, residuals_at):
    """min over theta < min S of sum(residuals_at(x)^2), x = ln(S - theta), searched along
    u = ln(min S - theta) on a grid, then refined."""
    smin = s.min()
    us = np.linspace(math.log(smin) - 30, math.log(s.max()) + 25, 400)
    vals = []
    for u in us:
        x = np.log(s - smin + math.exp(u))
        vals.append(residuals_at(x))
    i = int(np.argmin(vals))
    lo, hi = us[max(i - 1, 0)], us[min(i + 1, len(us) - 1)]
    res = minimize_scalar(lambda u: residuals_at(np.log(s - smin + math.exp(u))), bounds=(lo, hi), method="bounded",
                          options={"xatol": 1e-12})
    return min(res.fun, vals[i]), (res.x if res.fun <= vals[i] else us[i])


def profile_beta(s, y, b):
    def at(x):
        r = y - b * x
        return float(np.sum((r - r.mean()) ** 2))
    return min_over_theta(s, y, at)


def profile_logk(s, y, a):
    def at(x):
        fit = least_squares(lambda p: y - a - p[0] * x, [0.5], method="lm", xtol=1e-15, ftol=1e-15)
        return float(np.sum(fit.fun ** 2))
    return min_over_theta(s, y, at)


def end(dev, start, step, valid):
    inside, outside = start, start + step
    for _ in range(60):
        if not valid(outside):
            return None
        if dev(outside) >= 0:
            return brentq(dev, min(inside, outside), max(inside, outside), xtol=1e-14, rtol=1e-13)
        inside, step = outside, step * 2
        outside = start + step
    return None


def intervals(path):
    s, y = read(path)
    n = len(s)
    smin = s.min()
    # theta profile along u = ln(min S - theta)
    best, ubest = min_over_theta(s, y, lambda x: sse_theta_x(y, x))
    dev_u = lambda u: n * math.log(sse_theta(s, y, smin - math.exp(u)) / best) - Q
    u_hi = end(dev_u, ubest, -0.25, lambda u: u > math.log(smin) - 30)
    u_lo = end(dev_u, ubest, 0.25, lambda u: u < math.log(s.max()) + 25)
    theta_high = None if u_hi is None else smin - math.exp(u_hi)
    theta_low = None if u_lo is None else smin - math.exp(u_lo)
    xb = np.log(s - smin + math.exp(ubest))
    bbest = np.polyfit(xb, y, 1)[0]
    abest = float(np.mean(y - bbest * xb))
    dev_b = lambda l: n * math.log(profile_beta(s, y, math.exp(l))[0] / best) - Q
    lb = math.log(bbest)
    b_hi = end(dev_b, lb, 1e-3, lambda l: abs(l) < 700)
    b_lo = end(dev_b, lb, -1e-3, lambda l: abs(l) < 700)
    dev_a = lambda a: n * math.log(profile_logk(s, y, a)[0] / best) - Q
    astep = 1e-3 * max(abs(abest), 1)
    a_hi = end(dev_a, abest, astep, lambda a: abs(a) < 700)
    a_lo = end(dev_a, abest, -astep, lambda a: abs(a) < 700)
    out = lambda v: "null" if v is None else repr(v)
    ex = lambda v: None if v is None else math.exp(v)
    return (out(ex(a_lo)), out(ex(a_hi)), out(ex(b_lo)), out(ex(b_hi)), out(theta_low), out(theta_high))


def sse_theta_x(y, x):
    fit = least_squares(lambda p: y - p[0] - p[1] * x, [y.mean(), 0.5], method="lm", xtol=1e-15, ftol=1e-15)
    return float(np.sum(fit.fun ** 2))


if __name__ == "__main__":
    for path in sys.argv[1:]:
        print(path.split("/")[-1], *intervals(path))
