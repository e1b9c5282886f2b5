#!/usr/bin/python3
"""The Python peer of bench/compare_folder: one process fits every *.csv of a folder.

Usage: bench/compare_folder_fit.py FOLDER
Reads each data file with the csv module, fits model 1 (R = k*S^Beta) by least squares on the
logs and model 2 (R = k1*(S - theta1)^Beta1) by scipy's least_squares (Levenberg-Marquardt,
analytic Jacobian) on the change of variables k1 = z1^2 + 1e-5, Beta1 = z2^2 + 1e-5,
theta1 = (min S - 1e-5) - z3^2, started from model 1's fit with theta = 0, as bench/compare_peers
does. Writes one JSON line per file: k, Beta, k1, Beta1, theta1, SSE1 and whether LM converged,
or {"file": ..., "error": ...} when the fit raised.
Needs python3-numpy and python3-scipy (Debian packages).
"""
import csv
import glob
import json
import math
import os
import sys

import numpy as np
from scipy.optimize import least_squares

OFFSET = 1e-5
TOL = 1e-10


def read(path):
    with open(path, newline="") as f:
        rows = csv.reader(f)
        next(rows)  # Data-No,Stimulus,Rating
        pairs = [(float(row[1]), float(row[2])) for row in rows if row]
    s = np.array([p[0] for p in pairs])
    r = np.array([p[1] for p in pairs])
    return s, r


def fit(s, r):
    ls, lr = np.log(s), np.log(r)
    beta, logk = np.polyfit(ls, lr, 1)
    smin = s.min()
    z0 = np.array([math.sqrt(math.exp(logk) - OFFSET), math.sqrt(beta - OFFSET), math.sqrt(smin - OFFSET)])

    def params(z):
        return z[0] ** 2 + OFFSET, z[1] ** 2 + OFFSET, (smin - OFFSET) - z[2] ** 2

    def residuals(z):
        k1, b1, t1 = params(z)
        return lr - (math.log(k1) + b1 * np.log(s - t1))

    def jacobian(z):
        k1, b1, t1 = params(z)
        d = s - t1
        return np.column_stack([np.full_like(s, -2 * z[0] / k1), -np.log(d) * 2 * z[1], -b1 / d * 2 * z[2]])

    res = least_squares(residuals, z0, jac=jacobian, method="lm", xtol=TOL, ftol=TOL, gtol=TOL)
    k1, b1, t1 = params(res.x)
    sse1 = float(np.sum(res.fun ** 2))
    if not math.isfinite(sse1):
        raise ArithmeticError("the sum of squares is not finite")
    return {"k": math.exp(logk), "Beta": float(beta), "k1": float(k1), "Beta1": float(b1), "theta1": float(t1),
            "SSE1": sse1, "converged": bool(res.status > 0)}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.splitlines()[2])
    out = sys.stdout
    for path in sorted(glob.glob(os.path.join(sys.argv[1], "*.csv"))):
        try:
            line = {"file": path, **fit(*read(path))}
        except Exception as e:  # a failed fit is counted by the caller, not fatal
            line = {"file": path, "error": f"{type(e).__name__}: {e}"}
        out.write(json.dumps(line) + "\n")


if __name__ == "__main__":
    main()
