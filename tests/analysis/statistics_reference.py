#!/usr/bin/env python3
# Reference values for the statistics tests of magest-batch (tests/analysis/StatisticsTest.cpp),
# computed with mpmath at 50 significant digits, independently of the program: model 1 by the
# closed-form least-squares solution, model 2 by Newton's method on the gradient of the sum of
# squared log residuals (to its exact minimum), the standard errors from s^2 (X'X)^-1 and
# s^2 (J'J)^-1 by mpmath's matrix inverse, the tail by mpmath's erfc.
# Run: python3 tests/analysis/statistics_reference.py
import mpmath as mp

mp.mp.dps = 50

S = [mp.mpf(v) for v in (10, 20, 40, 80, 160, 320)]
R = [mp.mpf(v) for v in ("2.0", "2.6", "4.1", "6.3", "9.8", "15.2")]
N = len(S)
x = [mp.log(s) for s in S]
y = [mp.log(r) for r in R]

# Model 1: ln R = a + b ln S.
xm, ym = sum(x) / N, sum(y) / N
sxx = sum((xi - xm) ** 2 for xi in x)
b = sum((xi - xm) * (yi - ym) for xi, yi in zip(x, y)) / sxx
a = ym - b * xm
sse0 = sum((yi - a - b * xi) ** 2 for xi, yi in zip(x, y))
sigma0 = mp.sqrt(sse0 / N)
loglik0 = -N * mp.log(sigma0) - sse0 / (2 * sigma0 ** 2)
aic0 = -2 * loglik0 + 4
XtX = mp.matrix([[N, sum(x)], [sum(x), sum(xi * xi for xi in x)]])
cov0 = (sse0 / (N - 2)) * XtX ** -1
k = mp.exp(a)
sst = sum((yi - ym) ** 2 for yi in y)


# Model 2: ln R = ln k1 + b1 ln(S - t); Newton on the gradient in (ln k1, b1, t).
def resid(p):
    lk, b1, t = p
    return [yi - lk - b1 * mp.log(si - t) for si, yi in zip(S, y)]


def sse(p):
    return sum(r * r for r in resid(p))


p = mp.matrix([mp.log(mp.mpf("0.294")), mp.mpf("0.684"), mp.mpf("-5.97")])
for _ in range(60):
    g = mp.matrix([mp.diff(lambda *q: sse(q), list(p), tuple(1 if j == i else 0 for j in range(3)))
                   for i in range(3)])
    H = mp.matrix(3, 3)
    for i in range(3):
        for j in range(3):
            order = [0, 0, 0]
            order[i] += 1
            order[j] += 1
            H[i, j] = mp.diff(lambda *q: sse(q), list(p), tuple(order))
    p = p - H ** -1 * g
lk1, b1, t1 = p
k1 = mp.exp(lk1)
sse1 = sse(p)
sigma1 = mp.sqrt(sse1 / N)
loglik1 = -N * mp.log(sigma1) - sse1 / (2 * sigma1 ** 2)
aic1 = -2 * loglik1 + 6
J = mp.matrix(N, 3)
for i in range(N):
    d = S[i] - t1
    J[i, 0] = -1 / k1
    J[i, 1] = -mp.log(d)
    J[i, 2] = b1 / d
cov1 = (sse1 / (N - 3)) * (J.T * J) ** -1
lr = 2 * (loglik1 - loglik0)

out = {
    "EstK": k, "EstBeta": b, "LogLik0": loglik0, "AIC0": aic0,
    "EstK1": k1, "EstBeta1": b1, "EstTheta1": t1, "LogLik1": loglik1, "AIC1": aic1,
    "LRStatistic": lr, "LRPValue": mp.erfc(mp.sqrt(lr / 2)),
    "AICc0": aic0 + mp.mpf(12) / (N - 3), "AICc1": aic1 + mp.mpf(24) / (N - 4),
    "RSquared0": 1 - sse0 / sst,
    "StdErrK": k * mp.sqrt(cov0[0, 0]), "StdErrBeta": mp.sqrt(cov0[1, 1]),
    "StdErrK1": mp.sqrt(cov1[0, 0]), "StdErrBeta1": mp.sqrt(cov1[1, 1]), "StdErrTheta1": mp.sqrt(cov1[2, 2]),
}
for name, value in out.items():
    print(f"{name:14s} {mp.nstr(value, 25)}")
