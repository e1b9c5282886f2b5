# The reference global fits of the threshold power function for tests/analysis/GlobalFitTest.cpp,
# computed with mpmath at 60 digits independently of the program: for each data set, the profile
# SSE(theta1) with ln k1 and Beta1 fitted under their lower bounds (every active set of the two
# bounds tried, the best feasible one kept), evaluated on a dense grid of u = ln(MinS − theta1)
# and refined by golden sections around every local minimum of the grid.
#
# Made with (mpmath 1.2.1, numpy 1.24):
#   /usr/bin/python3 tests/data/globalfit/global_reference.py > tests/data/globalfit/global_reference.inc
import random
import mpmath as mp

mp.mp.dps = 60
OFFSET = mp.mpf('1e-5')
LNKMIN = mp.log(OFFSET)


def line_sse(x, y, a, b):
    return mp.fsum((yi - a - b * xi) ** 2 for xi, yi in zip(x, y))


def best_line(x, y):
    """The least-squares line y = a + b x with a >= ln 1e-5 and b >= 1e-5."""
    n = len(x)
    xm, ym = mp.fsum(x) / n, mp.fsum(y) / n
    sxx = mp.fsum((xi - xm) ** 2 for xi in x)
    sxy = mp.fsum((xi - xm) * (yi - ym) for xi, yi in zip(x, y))
    candidates = []
    if sxx > 0:
        b = sxy / sxx
        candidates.append((ym - b * xm, b))
    # a on its bound: b from the regression through (0, ln 1e-5)
    b = mp.fsum(xi * (yi - LNKMIN) for xi, yi in zip(x, y)) / mp.fsum(xi * xi for xi in x)
    candidates.append((LNKMIN, max(b, OFFSET)))
    # b on its bound
    candidates.append((max(ym - OFFSET * xm, LNKMIN), OFFSET))
    candidates.append((LNKMIN, OFFSET))
    feasible = [(line_sse(x, y, a, b), a, b) for a, b in candidates if a >= LNKMIN and b >= OFFSET]
    return min(feasible)


def profile(s, y, theta):
    return best_line([mp.log(si - theta) for si in s], y)


def global_fit(s, r):
    s = [mp.mpf(v) for v in s]
    y = [mp.log(mp.mpf(v)) for v in r]
    mins = min(s)
    bound = mins - OFFSET
    offsets = [si - mins for si in s if si > mins]
    ulow, uhigh = mp.log(OFFSET), mp.log(max(offsets)) + 50
    f = lambda u: profile(s, y, min(mins - mp.exp(u), bound))[0]
    grid = [ulow + (uhigh - ulow) * k / 3000 for k in range(3001)]
    values = [f(u) for u in grid]
    best = None
    for k in range(len(grid)):
        if (k == 0 or values[k] < values[k - 1]) and (k == len(grid) - 1 or values[k] <= values[k + 1]):
            lo, hi = grid[max(k - 1, 0)], grid[min(k + 1, len(grid) - 1)]
            # golden sections to a width of 1e-25
            g = (3 - mp.sqrt(5)) / 2
            a, b = lo, hi
            c, d = a + g * (b - a), b - g * (b - a)
            fc, fd = f(c), f(d)
            while b - a > mp.mpf('1e-25'):
                if fc <= fd:
                    b, d, fd = d, c, fc
                    c = a + g * (b - a)
                    fc = f(c)
                else:
                    a, c, fc = c, d, fd
                    d = b - g * (b - a)
                    fd = f(d)
            for u, v in ((grid[k], values[k]), (c, fc), (d, fd)):
                if best is None or v < best[1]:
                    best = (u, v)
    u = best[0]
    theta = min(mins - mp.exp(u), bound)
    sse, a, b = profile(s, y, theta)
    minima = sum(1 for k in range(1, len(grid) - 1) if values[k] < values[k - 1] and values[k] < values[k + 1])
    # the profile at a few thetas: the domain's end, the optimum's neighbourhood, far below
    probes = [bound, theta - (mins - theta), mins - 100 * (max(offsets) + 1)]
    return theta, mp.exp(a), b, sse, minima, [(t, profile(s, y, t)) for t in probes]


def num(v):
    return mp.nstr(mp.mpf(v), 25, min_fixed=1, max_fixed=0) + 'L'


def emit(name, s, r):
    theta, k1, beta, sse, minima, probes = global_fit(s, r)
    print('    {"%s", {%s},' % (name, ', '.join(num(v) for v in s)))
    print('     {%s},' % ', '.join(num(v) for v in r))
    print('     %s, %s, %s, %s, %d,' % (num(theta), num(k1), num(beta), num(sse), minima))
    print('     {%s}},' % ', '.join('{%s, %s, %s, %s}' % (num(t), num(p[1]), num(p[2]), num(p[0])) for t, p in probes))


def noisy(rng, s, law, sigma):
    return [mp.nstr(law(v) * mp.exp(rng.gauss(0, sigma)), 12) for v in s]


rng = random.Random(29)
print('// Made by global_reference.py (see its header); do not edit.')
print('// name, stimuli, ratings, theta1, k1, Beta1, SSE1 at the global minimum, the number of local')
print('// minima of the profile on its grid, and the profile {theta1, ln k1, Beta1, SSE} at three thetas.')
six = ['10', '20', '40', '80', '160', '320']
emit('six points', six, ['2.0', '2.6', '4.1', '6.3', '9.8', '15.2'])
s24 = [mp.nstr(1 + 999 * rng.random(), 10) for _ in range(24)]
emit('typical 24', s24, noisy(rng, s24, lambda v: 2 * (mp.mpf(v) - mp.mpf('0.8')) ** mp.mpf('0.4'), 0.15))
s12 = [str(v) for v in range(1, 13)]
emit('exponential-like', s12, noisy(rng, s12, lambda v: mp.exp(mp.mpf(v) / 2), 0.05))
s8 = [str(v) for v in (5, 6, 8, 11, 15, 20, 30, 45)]
emit('threshold just below', s8, noisy(rng, s8, lambda v: 3 * (mp.mpf(v) - mp.mpf('4.999')) ** mp.mpf('0.3'), 0.02))
emit('exact power law', s8, [mp.nstr(2 * mp.mpf(v) ** mp.mpf('0.7'), 30) for v in s8])
emit('exact threshold law', s8, [mp.nstr(mp.mpf('1.5') * (mp.mpf(v) - 3) ** mp.mpf('0.6'), 30) for v in s8])
# two local minima of the profile, at theta1 near 9.4 and near -88 (found by a random search)
emit('two minima', ['10', '13', '50', '64', '80', '80', '80', '100'],
     ['1.2558', '2.8494', '2.7075', '6.8435', '6.0831', '13.188', '5.4744', '8.0372'])
