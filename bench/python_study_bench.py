#!/usr/bin/python3
"""The Python package against the programs and against scipy, side by side in one run.

    bench/python_study_bench.py TABLE [REPEATS]

1. magest.study on TABLE already in memory as a pandas DataFrame (read by pandas, not timed)
   against the whole process magest-study TABLE (MAGEST_STUDY, default build/cli/magest-study),
   each REPEATS times (default 3), the best of each; and whether the two give the same
   observers' figures.
2. magest.fit (both fits of the threshold model, every field of magest-batch --json computed)
   against scipy.optimize.curve_fit on the threshold law R = k1*(S - theta1)^Beta1, per call, on 200 observers of 24 points (a threshold law with log-normal noise), both fitted
   to every observer in turn, alternating; curve_fit from model 1's fit with theta1 = 0, in the
   logs (the same sum of squares magest minimises), bounds theta1 < min S; how often it did not
   converge.
Needs python3-pandas and python3-scipy; the module on PYTHONPATH (build/python).
"""
import json
import math
import os
import subprocess
import sys
import time
import warnings

import numpy as np
import pandas as pd
from scipy.optimize import OptimizeWarning, curve_fit

import magest

STUDY = os.environ.get("MAGEST_STUDY", os.path.join(os.path.dirname(__file__), "..", "build", "cli", "magest-study"))


def best_of(repeats, run):
    times = []
    for _ in range(repeats):
        started = time.perf_counter()
        result = run()
        times.append(time.perf_counter() - started)
    return min(times), result


def study_side_by_side(table, repeats):
    frame = pd.read_csv(table)
    program, document = best_of(repeats, lambda: subprocess.run([STUDY, "--json", table], check=True,
                                                                 capture_output=True, text=True).stdout)
    python, study = best_of(repeats, lambda: magest.study(frame))
    want = [o["EstBeta1"] for o in json.loads(document, parse_float=lambda t: float(np.longdouble(t)))["observers"]]
    same = list(study.observers["EstBeta1"]) == want
    print(f"study of {len(frame)} rows: magest-study {program:.2f} s (whole process, reading the file), "
          f"magest.study on the DataFrame {python:.2f} s, ratio {python / program:.2f}; "
          f"the same EstBeta1 for all {len(want)} observers: {same}")


def threshold_law(s, k1, beta1, theta1):
    return np.log(k1) + beta1 * np.log(s - theta1)


def observers_of_24_points(count):
    rng = np.random.default_rng(20261218)
    stimuli = np.repeat([10.0, 14, 20, 28, 40, 56, 80, 113], 3)
    for _ in range(count):
        theta = rng.uniform(2, 8)
        rating = rng.uniform(0.5, 3) * (stimuli - theta) ** rng.uniform(0.5, 0.9) * np.exp(rng.normal(0, 0.1, 24))
        yield stimuli, np.round(rating, 3)


def scipy_fit(s, r):
    beta, logk = np.polyfit(np.log(s), np.log(r), 1)
    return curve_fit(threshold_law, s, np.log(r), p0=[math.exp(logk), beta, 0.0],
                     bounds=([1e-5, 1e-5, -np.inf], [np.inf, np.inf, s.min() - 1e-5]), maxfev=10000)


def fit_side_by_side(count=200):
    observers = list(observers_of_24_points(count))
    ours = {"specified": 0.0, "global": 0.0}
    theirs = 0.0
    failed = 0
    for s, r in observers:
        for threshold_fit in ours:
            started = time.perf_counter()
            magest.fit(s, r, threshold_fit=threshold_fit).EstTheta1
            ours[threshold_fit] += time.perf_counter() - started
        started = time.perf_counter()
        try:
            with warnings.catch_warnings():
                warnings.simplefilter("error", OptimizeWarning)
                scipy_fit(s, r)
        except (RuntimeError, OptimizeWarning, ValueError):
            failed += 1
        theirs += time.perf_counter() - started
    mine = ", ".join(f"{fit} {t / count * 1e6:.0f} µs ({theirs / t:.1f}x faster)" for fit, t in ours.items())
    print(f"fit of 24 points, per call over {count} observers: scipy curve_fit (threshold law) "
          f"{theirs / count * 1e6:.0f} µs, did not converge on {failed}; magest.fit with every field of --json: {mine}")


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__.splitlines()[2])
    study_side_by_side(sys.argv[1], int(sys.argv[2]) if len(sys.argv) == 3 else 3)
    fit_side_by_side()


if __name__ == "__main__":
    main()
