# The reference values of tests/study, computed independently of magest with numpy and scipy
# (double precision) and R (the t quantiles of the intervals too), printed as the C++ tables the tests hold:
#   /usr/bin/python3 tests/study/study_reference.py
# The fixture study (kStudyTable in StudyAnalysisTest.cpp) is written by this script too, so
# that the test and its references come from the same numbers.
import subprocess

import numpy as np

def c(x):
    return repr(float(x)) + "L"

# The t quantiles and distribution function come from R (qt, pt): scipy 1.10's t.ppf is off by
# up to 1e-10 relative (3.182446305284263 for qt(0.975, 3) = 3.1824463052837078).
def r_values(expr):
    out = subprocess.run(["Rscript", "-e", f"cat(formatC({expr}, digits=17, format='g'), sep='\\n')"],
                         capture_output=True, text=True, check=True).stdout.split()
    return [float(v) for v in out]

def qt(p, df):
    return r_values(f"qt({p!r}, {df})")[0]

print("// ---- Student t quantiles: R qt(p, df)")
for df in [1, 2, 3, 4, 5, 7, 10, 18, 28, 100, 1000, 0.5, 2.5]:
    ps = [0.975, 0.995, 0.9, 0.6, 0.025, 0.999999, 1e-10]
    qs = r_values(f"qt(c({', '.join(repr(p) for p in ps)}), {df})")
    for p, q in zip(ps, qs):
        print(f"    {{{c(df)}, {c(p)}, {c(q)}}},")
print("// ---- Student t distribution function: R pt(t, df)")
for df in [1, 3, 10, 50]:
    ts = [-30.0, -2.0, -0.5, 0.0, 0.25, 1.0, 4.0, 100.0]
    ps = r_values(f"pt(c({', '.join(repr(t) for t in ts)}), {df})")
    for t, p in zip(ts, ps):
        print(f"    {{{c(df)}, {c(t)}, {c(p)}}},")

# ---- The fixture study: observers O1..O4 in conditions x and y, stimuli 2..32, two or
# three repetitions, ratings with two decimals; the rows shuffled per observer.
rng = np.random.default_rng(4242)
rows = []
for o in range(1, 5):
    modulus = [0.8, 2.5, 5.0, 12.0][o - 1]
    for cond, beta in [("x", 0.55), ("y", 0.9)]:
        b = beta + [-0.05, 0.02, 0.07, -0.01][o - 1]
        reps = 3 if o % 2 else 2
        trials = [s for s in [2, 4, 8, 16, 32] for _ in range(reps)]
        rng.shuffle(trials)
        for s in trials:
            r = round(modulus * s**b * np.exp(rng.normal(0, 0.15)), 2)
            rows.append((f"O{o}", cond, s, r))
print("// ---- kStudyTable")
print("Observer,Condition,Stimulus,Rating")
for r in rows:
    print(f"{r[0]},{r[1]},{r[2]},{r[3]:.2f}")

def model1(s, r):
    x, y = np.log(s), np.log(r)
    n = len(x)
    X = np.column_stack([np.ones(n), x])
    coef, sse, *_ = np.linalg.lstsq(X, y, rcond=None)
    resid = y - X @ coef
    sse = float(resid @ resid)
    s2 = sse / (n - 2)
    cov = s2 * np.linalg.inv(X.T @ X)
    se = np.sqrt(cov[1, 1])
    t = qt(0.975, n - 2)
    r2 = 1 - sse / float(((y - y.mean()) ** 2).sum())
    return np.exp(coef[0]), coef[1], se, coef[1] - t * se, coef[1] + t * se, r2

def group(vals):
    v = np.array(vals)
    n = len(v)
    m, sd = v.mean(), v.std(ddof=1)
    h = qt(0.975, n - 1) * sd / np.sqrt(n)
    return n, m, sd, np.median(v), v.min(), v.max(), m - h, m + h

for normalize in [False, True]:
    print(f"// ---- per observer, normalize={normalize}: Observer, Condition, EstK, EstBeta, StdErrBeta, BetaLow95, BetaHigh95, RSquared0, Factor")
    per = {}
    for cond in ["x", "y"]:
        obs = sorted({r[0] for r in rows if r[1] == cond})
        data = {o: (np.array([r[2] for r in rows if r[0] == o and r[1] == cond], float),
                    np.array([r[3] for r in rows if r[0] == o and r[1] == cond], float)) for o in obs}
        allr = np.concatenate([d[1] for d in data.values()])
        G = np.exp(np.log(allr).mean())
        betas, ks = [], []
        pooled_s, pooled_r = [], []
        for o in obs:
            s, r = data[o]
            f = G / np.exp(np.log(r).mean()) if normalize else 1.0
            k, b, se, lo, hi, r2 = model1(s, r * f)
            betas.append(b)
            ks.append(k)
            pooled_s.append(s)
            pooled_r.append(r * f)
            print(f'    {{"{o}", "{cond}", {c(k)}, {c(b)}, {c(se)}, {c(lo)}, {c(hi)}, {c(r2)}, {c(f)}}},')
        per[cond] = (betas, ks, np.concatenate(pooled_s), np.concatenate(pooled_r))
    print(f"// ---- group, normalize={normalize}: Condition, N, Mean, SD, Median, Min, Max, Low95, High95, GeoMeanK")
    for cond, (betas, ks, ps, pr) in per.items():
        g = group(betas)
        print(f'    {{"{cond}", {g[0]}, ' + ", ".join(c(x) for x in g[1:]) + f", {c(np.exp(np.log(ks).mean()))}}},")
    print(f"// ---- pooled, normalize={normalize}: Condition, Stimulus, N, GeoMean, GeoSD (0 for none)")
    for cond, (betas, ks, ps, pr) in per.items():
        for s in sorted(set(ps)):
            lr = np.log(pr[ps == s])
            sd = np.exp(lr.std(ddof=1)) if len(lr) > 1 else 0.0
            print(f'    {{"{cond}", {c(s)}, {len(lr)}, {c(np.exp(lr.mean()))}, {c(sd)}}},')
        # The pooled model 1 on the geometric means.
        ss = np.array(sorted(set(ps)))
        gm = np.array([np.exp(np.log(pr[ps == s]).mean()) for s in ss])
        k, b, se, lo, hi, r2 = model1(ss, gm)
        print(f'    // pooled fit {cond}: EstK {c(k)}, EstBeta {c(b)}')
