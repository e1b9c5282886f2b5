# The reference profile-likelihood intervals of the threshold power function on the fit's domain
# (k1 >= 1e-5, Beta1 >= 1e-5, theta1 <= MinS - 1e-5) for tests/analysis/DomainIntervalsReferenceTest.cpp,
# computed with mpmath at 50 digits straight from the definition, independently of the program:
#
# - SSE1 is the smallest Σ (ln R - a - b·ln(S - theta))² over the domain (a = ln k1, b = Beta1):
#   for a fixed theta the best line under the two lower bounds in closed form (every active set
#   tried, the best feasible one kept), over theta a grid of u = ln(MinS - theta) from the
#   domain's end ln 1e-5 to ln(max S) + 40, each local minimum of the grid refined by golden
#   sections.
# - The profile of each parameter fixes it and minimises the SSE over the other two within the
#   domain: theta fixed, the bounded line; a and theta fixed, the best b >= 1e-5 in closed form;
#   b and theta fixed, the best a >= ln 1e-5 in closed form; over theta the same grid of u, every
#   grid minimum within 1e-3 of the best refined by golden sections.
# - Each end is where the deviance N·ln(SSE_p / SSE1) first reaches the 0.95 quantile of
#   chi-square(1) going out from the estimate: a scan outwards brackets it, bisection narrows it.
#   An end whose profile is still under the quantile at the domain's bound is that bound and is
#   named (in the order theta1, Beta1, k1); an end not reached within the range searched (theta1
#   down to MinS - e^(ln(max S) + 40), k1 up to e^200 times its estimate, Beta1 up to 1e4 times
#   its estimate + 1) is None. Warnings go to stderr where the deviance falls under the quantile
#   again beyond an end (the values within it would not form one interval), and where a profile
#   point's best theta lies at the far end of the grid (the valley may go on beyond it); none
#   does for the data sets below.
#
# The stimuli and ratings are dyadic rationals written out exactly in decimal, so that the test
# reads exactly the same numbers as long double literals.
#
# Made with (mpmath 1.2.1, Python 3.11):
#   /usr/bin/python3 tests/data/globalfit/domain_intervals_reference.py > tests/data/globalfit/domain_intervals_reference.inc
import random
import sys
from fractions import Fraction

import mpmath as mp

mp.mp.dps = 50
BOUND = mp.mpf('1e-5')
AMIN = mp.log(BOUND)
QUANTILE = mp.mpf('3.841458820694125958361375437362596846')
GRID = 2000  # steps of the grid over u
GOLDEN_WIDTH = mp.mpf('1e-22')
BISECTION = mp.mpf('1e-24')  # relative width at which a bisection stops
GOLD = (3 - mp.sqrt(5)) / 2


def golden(f, lo, hi, width):
    """The smallest value of f on [lo, hi] by golden sections, the ends included."""
    a, b = lo, hi
    c, d = a + GOLD * (b - a), b - GOLD * (b - a)
    fc, fd = f(c), f(d)
    while b - a > width:
        if fc <= fd:
            b, d, fd = d, c, fc
            c = a + GOLD * (b - a)
            fc = f(c)
        else:
            a, c, fc = c, d, fd
            d = b - GOLD * (b - a)
            fd = f(d)
    return min((fc, c), (fd, d), (f(lo), lo), (f(hi), hi))


class Observer:
    def __init__(self, stimuli, ratings):
        self.s = [mp.mpf(v) for v in stimuli]
        self.y = [mp.log(mp.mpf(v)) for v in ratings]
        self.n = len(self.s)
        self.mins = min(self.s)
        self.offsets = [v - self.mins for v in self.s]
        self.ulow = mp.log(BOUND)
        self.uhigh = mp.log(max(self.s)) + 40
        self.grid = [self.ulow + (self.uhigh - self.ulow) * k / GRID for k in range(GRID + 1)]
        self.sy = mp.fsum(self.y)
        self.syy = mp.fsum(v * v for v in self.y)
        # Σx, Σx², Σxy at each grid point, for the grid's values in closed form.
        self.sums = []
        for u in self.grid:
            x = self.x(u)
            self.sums.append((mp.fsum(x), mp.fsum(v * v for v in x), mp.fsum(a * b for a, b in zip(x, self.y))))

    def theta(self, u):
        return self.mins - BOUND if u <= self.ulow else self.mins - mp.exp(u)

    def x(self, u):
        gap = BOUND if u <= self.ulow else mp.exp(u)
        return [mp.log(d + gap) for d in self.offsets]

    # The best SSE at one theta (x = ln(S - theta)) from the sums; a or b fixed where given.
    def line(self, sx, sxx, sxy, a=None, b=None):
        n, sy, syy = self.n, self.sy, self.syy

        def sse(a, b):
            return syy + n * a * a + b * b * sxx - 2 * a * sy - 2 * b * sxy + 2 * a * b * sx

        if a is not None:
            bb = max(BOUND, (sxy - a * sx) / sxx)
            return sse(a, bb), a, bb
        if b is not None:
            aa = max(AMIN, (sy - b * sx) / n)
            return sse(aa, b), aa, b
        candidates = []
        det = n * sxx - sx * sx
        if det > 0:
            bb = (n * sxy - sx * sy) / det
            candidates.append(((sy - bb * sx) / n, bb))
        candidates.append((AMIN, max(BOUND, (sxy - AMIN * sx) / sxx)))
        candidates.append((max(AMIN, (sy - BOUND * sx) / n), BOUND))
        candidates.append((AMIN, BOUND))
        return min((sse(a, b), a, b) for a, b in candidates if a >= AMIN and b >= BOUND)

    def at(self, u, a=None, b=None):
        """The best fit at u, straight from the residuals: (SSE, a, b)."""
        x = self.x(u)
        _, a, b = self.line(mp.fsum(x), mp.fsum(v * v for v in x), mp.fsum(p * q for p, q in zip(x, self.y)), a, b)
        return mp.fsum((q - a - b * p) ** 2 for p, q in zip(x, self.y)), a, b

    def best_over_theta(self, a=None, b=None):
        """The smallest SSE over theta with a or b fixed (or neither): (SSE, u)."""
        values = [self.line(*t, a=a, b=b)[0] for t in self.sums]
        lowest = min(values)
        best = None
        for k, v in enumerate(values):
            local = (k == 0 or v <= values[k - 1]) and (k == GRID or v <= values[k + 1])
            if not local or v > lowest + abs(lowest) * mp.mpf('1e-3'):
                continue
            lo, hi = self.grid[max(k - 1, 0)], self.grid[min(k + 1, GRID)]
            found = golden(lambda u: self.at(u, a, b)[0], lo, hi, GOLDEN_WIDTH)
            if best is None or found < best:
                best = found
        return best


def bisect(deviance, inside, outside):
    while abs(outside - inside) > BISECTION * max(abs(inside), abs(outside), 1):
        middle = (inside + outside) / 2
        if deviance(middle) < 0:
            inside = middle
        else:
            outside = middle
    return (inside + outside) / 2


def scan(deviance, start, points, what):
    """The first of `points` (going out from start) where the deviance reaches 0, bisected from the
    point before it; None where it never does. A warning where the deviance falls below 0 again
    further out (the values within the quantile would not form one interval)."""
    inside = start
    for k, p in enumerate(points):
        if deviance(p) >= 0:
            if any(deviance(q) < 0 for q in points[k + 1:]):
                print('%s: back under the quantile beyond the end' % what, file=sys.stderr)
            return bisect(deviance, inside, p)
        inside = p
    return None


def intervals(name, stimuli, ratings):
    o = Observer(stimuli, ratings)
    n = o.n
    sse1, u1 = o.best_over_theta()
    _, a1, b1 = o.at(u1)
    limit = sse1 * mp.exp(QUANTILE / n)
    named = []

    def deviance(sse):
        return n * mp.log(sse / sse1) - QUANTILE

    def warn_far(u, what):
        if u >= o.grid[-2]:
            print('%s: %s: the best theta at the far end of the grid' % (name, what), file=sys.stderr)

    # theta1 along u, from the estimate outwards on the grid.
    def theta_dev(u):
        return deviance(o.at(u)[0])

    below = [u for u in reversed(o.grid) if u < u1]
    above = [u for u in o.grid if u > u1]
    u_near = scan(theta_dev, u1, below, name + ': Theta1High95')
    if u_near is None:
        theta_high = o.mins - BOUND
        named.append('Theta1High95')
    else:
        theta_high = o.theta(u_near)
    u_far = scan(theta_dev, u1, above, name + ': Theta1Low95')
    theta_low = None if u_far is None else o.theta(u_far)

    def profile_dev(**fixed):
        sse, u = o.best_over_theta(**fixed)
        warn_far(u, str(fixed))
        return deviance(sse)

    # Beta1: down to its bound, up to 1e4 times its estimate + 1.
    beta_dev = lambda b: profile_dev(b=b)
    steps = [mp.mpf(2) ** (k / mp.mpf(4)) for k in range(-40, 1)]  # 2^-10 .. 1 of the way
    b_low = scan(beta_dev, b1, [b1 - (b1 - BOUND) * t for t in steps], name + ': Beta1Low95')
    if b_low is None:
        b_low = BOUND
        named.append('Beta1Low95')
    top = b1 * 10 ** 4 + 1
    b_high = scan(beta_dev, b1, [b1 + (top - b1) * t for t in [mp.mpf(2) ** (k / mp.mpf(4)) for k in range(-80, 1)]],
                  name + ': Beta1High95')
    # ln k1: down to its bound, up to 200 above its estimate.
    k_dev = lambda a: profile_dev(a=a)
    if a1 > AMIN:
        a_low = scan(k_dev, a1, [a1 - (a1 - AMIN) * t for t in steps], name + ': K1Low95')
    else:
        a_low = None
    if a_low is None:
        a_low = AMIN
        named.append('K1Low95')
    a_high = scan(k_dev, a1, [a1 + 200 * t for t in [mp.mpf(2) ** (k / mp.mpf(4)) for k in range(-60, 1)]],
                  name + ': K1High95')
    k_low = BOUND if a_low == AMIN else mp.exp(a_low)
    k_high = None if a_high is None else mp.exp(a_high)
    return {
        'sse1': sse1, 'theta1': o.theta(u1), 'k1': mp.exp(a1), 'beta1': b1,
        'ends': [k_low, k_high, b_low, b_high, theta_low, theta_high],
        'named': '+'.join(named), 'limit': limit,
    }


def num(v):
    return 'kNone' if v is None else mp.nstr(mp.mpf(v), 25, min_fixed=1, max_fixed=0) + 'L'


def exact(v):
    """A dyadic rational written out exactly in decimal."""
    f = Fraction(v)
    assert f.denominator & (f.denominator - 1) == 0
    digits = 0
    while f.denominator != 1:
        f *= 10
        digits += 1
    text = str(abs(f.numerator)).rjust(digits + 1, '0')
    text = text if digits == 0 else text[:-digits] + '.' + text[-digits:]
    return ('-' if f < 0 else '') + text


def dyadic(v, bits=20):
    """v rounded to a multiple of 2^-bits, as exact decimal text."""
    return exact(Fraction(int(mp.nint(mp.mpf(v) * 2 ** bits)), 2 ** bits))


def emit(name, stimuli, ratings, note):
    r = intervals(name, stimuli, ratings)
    print('    // %s' % note)
    print('    {"%s",' % name)
    print('     {%s},' % ', '.join(v + 'L' for v in stimuli))
    print('     {%s},' % ', '.join(v + 'L' for v in ratings))
    print('     %s, %s, %s, %s,' % (num(r['sse1']), num(r['theta1']), num(r['k1']), num(r['beta1'])))
    print('     {%s},' % ', '.join(num(v) for v in r['ends']))
    print('     "%s"},' % r['named'])
    sys.stdout.flush()


def observer(rng, stimuli, law, sigma):
    return [dyadic(law(float(s)) * mp.exp(rng.gauss(0, sigma))) for s in stimuli]


def main():
    print('// Made by domain_intervals_reference.py (see its header); do not edit.')
    print('// name, stimuli, ratings; SSE1, theta1, k1, Beta1 at the least-squares minimum over the domain;')
    print('// the ends {K1Low95, K1High95, Beta1Low95, Beta1High95, Theta1Low95, Theta1High95} (kNone: no end);')
    print('// the ends on a bound of the domain, joined by "+".')

    rng = random.Random(2024)
    s8 = ['3', '5', '8', '12', '20', '32', '50', '80']
    emit('typical 8', s8, observer(rng, s8, lambda s: 1.8 * (s - 1.2) ** 0.45, 0.08),
         '1.8·(S − 1.2)^0.45, σ = 0.08')
    s12 = [dyadic(10 * 100 ** (k / 11), 4) for k in range(12)]
    emit('typical 12', s12, observer(rng, s12, lambda s: 0.9 * (s - 6) ** 0.6, 0.12),
         '0.9·(S − 6)^0.6 on 10 .. 1000, σ = 0.12')
    s16 = sorted((dyadic(1 + 199 * rng.random(), 3) for _ in range(16)), key=Fraction)
    emit('typical 16', s16, observer(rng, s16, lambda s: 3 * (s - 0.5) ** 0.33, 0.1),
         '3·(S − 0.5)^0.33 on 1 .. 200, σ = 0.1')
    s24 = [dyadic(20 + 980 * rng.random(), 2) for _ in range(24)]
    emit('typical 24', s24, observer(rng, s24, lambda s: 0.5 * (s - 15) ** 0.8, 0.2),
         '0.5·(S − 15)^0.8 on 20 .. 1000, σ = 0.2')
    s12e = [str(v) for v in range(1, 13)]
    emit('exponential-like 12', s12e, observer(rng, s12e, lambda s: mp.exp(s / 2), 0.05),
         'e^(S/2) on 1 .. 12, σ = 0.05: k1 on its bound, theta1 far below the stimuli')
    s20e = [str(10 * v) for v in range(1, 21)]
    emit('exponential-like 20', s20e, observer(rng, s20e, lambda s: 1.5 * mp.exp(s / 40), 0.08),
         '1.5·e^(S/40) on 10 .. 200, σ = 0.08: k1 on its bound, theta1 far below the stimuli')
    s8t = ['5', '6', '8', '11', '15', '20', '30', '45']
    emit('threshold just below', s8t, observer(rng, s8t, lambda s: 3 * (s - 4.999) ** 0.3, 0.02),
         '3·(S − 4.999)^0.3, σ = 0.02: theta1\'s upper end within 1e-3 of the smallest stimulus')
    s10 = [str(2 ** k) for k in range(10)]
    emit('power law, small noise', s10, observer(rng, s10, lambda s: 2 * s ** 0.7, 0.002),
         '2·S^0.7 on 1 .. 512, σ = 0.002: narrow intervals around theta1 = 0')
    # A first point far below the others: the profile of theta1 stays under the quantile up to the
    # domain's end, or has its minimum there.
    s8n = ['5', '40', '50', '60', '70', '80', '90', '100']
    emit('threshold near the smallest stimulus', s8n,
         observer(random.Random(3), s8n, lambda s: 3 * (s - 4.99) ** 0.3, 0.1),
         '3·(S − 4.99)^0.3, a gap after the smallest stimulus, σ = 0.1: theta1\'s interval up to the domain\'s end')
    emit('threshold at the domain\'s end', s8n,
         observer(random.Random(1), s8n, lambda s: 3 * (s - 4.99) ** 0.3, 0.1),
         '3·(S − 4.99)^0.3, σ = 0.1: the least-squares theta1 on the domain\'s end')
    # Ratings that hardly rise: the constant fit lies within the quantile, so that theta1 has no
    # lower end and the region reaches the bounds of k1 and Beta1; towards theta1 → −∞ the bound of
    # k1 lets Beta1 only fall, so that it has an upper end all the same.
    s10f = [str(10 * v) for v in range(1, 11)]
    emit('nearly flat', s10f, observer(random.Random(5), s10f, lambda s: 5 * s ** 0.02, 0.1),
         '5·S^0.02 on 10 .. 100, σ = 0.1: theta1 without a lower end, k1 and Beta1 down to their bounds')


if __name__ == '__main__':
    main()
