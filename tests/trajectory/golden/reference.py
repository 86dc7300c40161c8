#!/usr/bin/python3
"""Independent reference for the trajectory engine, bit for bit.

Recomputes every station of a survey from the radius-of-curvature formulas
with each machine operation emulated exactly, and writes the results as the
golden files next to this script (one line per station, hex floats as
float.hex() writes them). It shares no code with the engine.

What is emulated:

* Every +, -, x, / and square root of two 80-bit x87 extended values: the
  exact result, rounded once to a 64-bit significand, to nearest with ties to
  even, in the extended exponent range (subnormals included). Operands that
  are doubles enter exactly; the integer constants 180, 360 and 1 too.
* Every store to a 64-bit double: the extended value rounded to 53 bits, to
  nearest even, with double's subnormals and overflow to infinity.
* Signed zeros: an exact zero sum is +0 unless both addends are -0; products
  and quotients take the xor of the signs; sqrt(-0) is -0; fabs clears it.
* Sine, cosine and arctangent of an extended value: computed with mpmath at
  320 bits or more (until the enclosing interval rounds one way) and rounded
  once to extended, that is, correctly rounded.
* pi is 3.1415926535897932385 rounded to extended; degrees become radians as
  (theta / 180) x pi; "x 180 / pi" multiplies by 180, then divides by pi.

Each expression is evaluated in the order the engine's code writes it, left
to right with a parenthesised term first, and each comparison (the 0.01
threshold, the 180 of the azimuth change, the 90/270 quadrants of the
curvature, the signs of X and Y) is made on the stored doubles, as there.
The surface station takes the first record's corrected azimuth.

Usage:
    /usr/bin/python3 reference.py --write [DIR]   write the golden files
    /usr/bin/python3 reference.py --check [DIR]   compare with the files in DIR
DIR defaults to the folder of this script. --check exits 0 when every file is
equal, 1 on a difference, and 77 (skipped) when mpmath is missing, unless the
environment variable CI is set: then it fails.
"""

import csv
import math
import io
import os
import sys
from fractions import Fraction
from pathlib import Path

try:
    import mpmath
except ImportError:  # pragma: no cover - depends on the machine
    mpmath = None

HERE = Path(__file__).resolve().parent
ROOT = HERE.parents[2]

# ---------------------------------------------------------------------------
# Exact binary floating point.

# (significand bits, minimum normal exponent, maximum exponent)
EXT = (64, -16382, 16383)
DBL = (53, -1022, 1023)


class V:
    """A binary floating-point value: q exact (None for an infinity), neg the
    sign bit (it matters for zeros and infinities)."""

    __slots__ = ("q", "neg")

    def __init__(self, q, neg):
        self.q = q
        self.neg = neg

    def __eq__(self, other):
        return self.q == other.q and self.neg == other.neg

    def __hash__(self):
        return hash((self.q, self.neg))

    def __repr__(self):
        return hex_of(self)


def pos(x):
    """An exact value that is not a negative zero."""
    q = Fraction(x)
    return V(q, q < 0)


def from_double(x):
    return V(Fraction(x), math.copysign(1.0, x) < 0)


def check_finite(*vs):
    for v in vs:
        if v.q is None:
            raise ArithmeticError("an infinity entered an operation")


def log2_floor(a):
    """floor(log2(a)) of a positive Fraction."""
    n, d = a.numerator, a.denominator
    e = n.bit_length() - d.bit_length()
    # 2^e <= a  <=>  n >= d * 2^e
    if (n << -e if e < 0 else n) < (d << e if e > 0 else d):
        e -= 1
    return e


def rnd(q, fmt, zero_neg=False):
    """q rounded to nearest even in format fmt."""
    if q == 0:
        return V(Fraction(0), zero_neg)
    p, emin, emax = fmt
    neg = q < 0
    a = -q if neg else q
    e = max(log2_floor(a), emin)
    sh = e - p + 1  # the quantum is 2^sh
    n, d = a.numerator, a.denominator
    if sh >= 0:
        m, r = divmod(n, d << sh)
        den = d << sh
    else:
        m, r = divmod(n << -sh, d)
        den = d
    if 2 * r > den or (2 * r == den and m & 1):
        m += 1
    if m == 0:
        return V(Fraction(0), neg)
    if (e + 1 if m >> p else e) > emax:
        return V(None, neg)  # overflow to infinity
    v = m * pow2(sh)
    return V(-v if neg else v, neg)


def pow2(e):
    return Fraction(1 << e) if e >= 0 else Fraction(1, 1 << -e)


def add(a, b):
    check_finite(a, b)
    q = a.q + b.q
    if q == 0:
        return V(Fraction(0), a.q == 0 and b.q == 0 and a.neg and b.neg)
    return rnd(q, EXT)


def neg(a):
    return V(None if a.q is None else -a.q, not a.neg)


def sub(a, b):
    return add(a, neg(b))


def mul(a, b):
    check_finite(a, b)
    return rnd(a.q * b.q, EXT, a.neg != b.neg)


def div(a, b):
    check_finite(a, b)
    if b.q == 0:
        raise ZeroDivisionError("the engine never divides by zero here")
    return rnd(a.q / b.q, EXT, a.neg != b.neg)


def fabs(a):
    return V(None if a.q is None else abs(a.q), False)


def sqrt(a):
    """The square root of an extended value, rounded to extended."""
    check_finite(a)
    if a.q == 0:
        return a
    if a.q < 0:
        raise ValueError("square root of a negative value")
    p = EXT[0]
    e = log2_floor(a.q) // 2 - p + 1  # the result's quantum is 2^e
    n = a.q / pow2(2 * e)  # sqrt(n) lies in [2^(p-1), 2^p)
    t = math.isqrt(math.floor(4 * n))  # floor(2 sqrt(n))
    if t % 2 == 0:
        m = t // 2
    elif 4 * n == t * t:  # exactly halfway: to even
        m = t // 2 if (t // 2) % 2 == 0 else t // 2 + 1
    else:
        m = t // 2 + 1
    return rnd(m * pow2(e), EXT)


def store(a):
    """An extended value stored as a double."""
    if a.q is None:
        return a
    return rnd(a.q, DBL, a.neg)


def hex_of(v):
    if v.q is None:
        return "-inf" if v.neg else "inf"
    if v.q == 0:
        return "-0x0.0p+0" if v.neg else "0x0.0p+0"
    return float(v.q).hex()  # exact: v is a double


def gt(a, b):
    return a.q > b.q


def lt(a, b):
    return a.q < b.q


# ---------------------------------------------------------------------------
# Correctly rounded sine, cosine and arctangent of extended values.


def _to_mpf(q):
    n, d = q.numerator, q.denominator
    assert d & (d - 1) == 0, "extended values are dyadic"
    return mpmath.mpf((n, -(d.bit_length() - 1)))


def _from_mpf(y):
    sign, man, exp, _ = y._mpf_
    q = int(man) * pow2(int(exp))
    return -q if sign else q


def _correctly_rounded(name, a):
    check_finite(a)
    if a.q == 0:
        return pos(1) if name == "cos" else a  # sin(±0) = ±0, atan(±0) = ±0
    fn = {"sin": mpmath.sin, "cos": mpmath.cos, "atan": mpmath.atan}[name]
    magnitude = max(0, log2_floor(abs(a.q)))
    prec = 320
    while True:
        with mpmath.workprec(prec + magnitude):
            y = _from_mpf(fn(_to_mpf(a.q)))
        # mpmath is accurate to within a few units of its last place; allow
        # 2^-(prec - 16) relative and round both ends of the interval.
        err = abs(y) * pow2(16 - prec)
        lo, hi = rnd(y - err, EXT), rnd(y + err, EXT)
        if lo == hi:
            return lo
        prec *= 2


def Sin(a):
    return _correctly_rounded("sin", a)


def Cos(a):
    return _correctly_rounded("cos", a)


def ArcTan(a):
    return _correctly_rounded("atan", a)


# ---------------------------------------------------------------------------
# The formulas, in the engine's order of operations.

PI = rnd(Fraction("3.1415926535897932385"), EXT)
C1, C180, C360 = pos(1), pos(180), pos(360)
ZERO = pos(0)
HUNDREDTH = from_double(0.01)


def radians(deg):
    return mul(div(deg, C180), PI)


def is_small(d):
    return lt(d, HUNDREDTH) and gt(d, neg(HUNDREDTH))


def classify(dJXJ, dFWJ):
    si, sa = is_small(dJXJ), is_small(dFWJ)
    if si and not sa:
        return "A"
    if not si and sa:
        return "B"
    if si and sa:
        return "C"
    return "D"


def azimuth_change(A1, A2):
    change = store(sub(A2, A1))
    if gt(change, C180):
        change = store(sub(change, C360))
    if lt(change, neg(C180)):
        change = store(add(change, C360))
    return change


class Trig:
    def __init__(self, inc, azi):
        I, A = radians(inc), radians(azi)
        self.sI, self.cI, self.sA, self.cA = Sin(I), Cos(I), Sin(A), Cos(A)


def compute_increments(st, k):
    JS, JXJ, FWJ = st
    dJS = store(sub(JS[k], JS[k - 1]))
    dJXJ = store(sub(JXJ[k], JXJ[k - 1]))
    dFWJ = azimuth_change(FWJ[k - 1], FWJ[k])
    up, lo = Trig(JXJ[k - 1], FWJ[k - 1]), Trig(JXJ[k], FWJ[k])
    case = classify(dJXJ, dFWJ)
    if case == "A":
        dCZJS = store(mul(lo.cI, dJS))
        t = mul(lo.sI, dJS)
        dX = store(div(mul(div(mul(sub(lo.sA, up.sA), t), dFWJ), C180), PI))
        dY = store(div(mul(div(mul(sub(up.cA, lo.cA), t), dFWJ), C180), PI))
    elif case == "B":
        dCZJS = store(div(mul(div(mul(sub(lo.sI, up.sI), dJS), dJXJ), C180), PI))
        t = mul(sub(up.cI, lo.cI), dJS)
        dX = store(div(mul(div(mul(lo.cA, t), dJXJ), C180), PI))
        dY = store(div(mul(div(mul(lo.sA, t), dJXJ), C180), PI))
    elif case == "C":
        dCZJS = store(mul(lo.cI, dJS))
        t = mul(lo.sI, dJS)
        dX = store(mul(lo.cA, t))
        dY = store(mul(lo.sA, t))
    else:
        dCZJS = store(div(mul(div(mul(sub(lo.sI, up.sI), dJS), dJXJ), C180), PI))
        t = mul(sub(up.cI, lo.cI), dJS)

        def twice(first):
            v = div(div(mul(first, t), dJXJ), dFWJ)
            v = div(mul(v, C180), PI)
            return store(div(mul(v, C180), PI))

        dX = twice(sub(lo.sA, up.sA))
        dY = twice(sub(up.cA, lo.cA))
    return dJS, dCZJS, dX, dY


def curvature_azimuth_change(A1, A2):
    if (gt(A2, pos(270)) and lt(A1, pos(90))) or (lt(A2, pos(90)) and gt(A1, pos(270))):
        return store(sub(C360, fabs(sub(A2, A1))))
    return store(sub(A2, A1))


def segment_curvature(st, k, dJS, gtdjs):
    _, JXJ, FWJ = st
    dA = curvature_azimuth_change(FWJ[k - 1], FWJ[k])
    if dJS.q == 0:
        return ZERO
    I1, I2 = JXJ[k - 1], JXJ[k]
    dI = sub(I2, I1)
    d = mul(dI, dI)
    s = ZERO
    if dA.q != 0:
        mean_sine = Sin(div(mul(add(I2, I1), PI), C360))
        s = mul(mean_sine, mean_sine)
    dA2 = mul(dA, dA)
    return store(mul(sqrt(add(mul(dA2, s), d)), div(gtdjs, dJS)))


def closure_azimuth(X, Y):
    if X.q == 0:
        if Y.q > 0:
            return pos(90)
        if Y.q < 0:
            return pos(270)
        return ZERO
    if Y.q == 0:
        return ZERO if X.q > 0 else pos(180)
    a = div(mul(ArcTan(div(Y, X)), C180), PI)
    if X.q > 0:
        return store(a) if Y.q > 0 else store(add(a, C360))
    return store(add(a, C180))


def closure_distance(X, Y):
    return store(sqrt(add(mul(Y, Y), mul(X, X))))


def walk(st, gtdjs):
    """Per station k >= 1: dCZJS dX dY CZJS X Y BHFW BHJ JYQL."""
    CZJS = X = Y = ZERO
    out = []
    for k in range(1, len(st[0])):
        dJS, dCZJS, dX, dY = compute_increments(st, k)
        JYQL = segment_curvature(st, k, dJS, gtdjs)
        CZJS = store(add(CZJS, dCZJS))
        X = store(add(X, dX))
        Y = store(add(Y, dY))
        BHFW = closure_azimuth(X, Y)
        out.append((dCZJS, dX, dY, CZJS, X, Y, BHFW, closure_distance(X, Y), JYQL))
    return out


def load_stations(records, cpj):
    """Station arrays from records (JS, JXJ, FWJ): the surface station at
    depth 0 and inclination 0 with the first record's corrected azimuth."""
    JS, JXJ, FWJ = [ZERO], [ZERO], [ZERO]
    for k, (js, jxj, fwj) in enumerate(records, start=1):
        corrected = store(add(fwj, cpj))
        if k == 1:
            FWJ[0] = corrected
        JS.append(js)
        JXJ.append(jxj)
        FWJ.append(corrected)
    return JS, JXJ, FWJ


# ---------------------------------------------------------------------------
# Survey CSV files, read as the tool reads them.

ALIASES = {
    "JS": 0, "MD": 0, "DEPTH": 0, "MEASURED DEPTH": 0,
    "JXJ": 1, "INC": 1, "INCL": 1, "INCLINATION": 1,
    "FWJ": 2, "AZI": 2, "AZIM": 2, "AZIMUTH": 2,
}


def _column_of(cell):
    name = ""
    for c in cell:
        if c in "[(":
            break
        name += c.upper()
    return ALIASES.get(name.strip(" \t"))


def _number(text):
    text = text.strip(" ")
    body = text.lstrip("+-")
    if not body or any(c not in "0123456789.eE+-" for c in body):
        raise ValueError(f"not a number: {text!r}")
    return float(text)


def read_survey_csv(path, by_position=False):
    """(JS, JXJ, FWJ) of every data row in file order, as doubles. The header
    is the first line naming the three columns; by_position takes the first
    line as the header and the first three columns as depth, inclination and
    azimuth whatever they are called."""
    text = path.read_text(encoding="utf-8-sig")
    rows = list(csv.reader(io.StringIO(text, newline="")))
    index = (0, 1, 2) if by_position else None
    records = []
    for n, cells in enumerate(rows):
        if by_position and n == 0:
            continue
        if index is None:
            found = {}
            for c, cell in enumerate(cells):
                col = _column_of(cell)
                if col is not None and col not in found:
                    found[col] = c
            if len(found) == 3:
                index = (found[0], found[1], found[2])
            continue
        if all(not c.strip(" \t\r") for c in cells):
            continue
        values = [cells[i].strip(" \t") for i in index]
        if not values[1] or not values[2]:
            raise ValueError(f"{path}: a missing reading; the golden surveys have none")
        records.append(tuple(from_double(_number(v)) for v in values))
    if index is None:
        raise ValueError(f"{path}: no header names the depth, inclination and azimuth")
    return records


# ---------------------------------------------------------------------------
# The surveys.


def d(x):
    return from_double(float(x))


def rec(*triples):
    return [tuple(d(v) for v in t) for t in triples]


class Survey:
    def __init__(self, name, cpj=0.0, gtdjs=30.0, records=None, stations=None, source=None):
        self.name, self.source = name, source
        self.cpj, self.gtdjs = d(cpj), d(gtdjs)
        self.records, self.stations = records, stations


def pair(js1, i1, a1, js2, i2, a2):
    return [d(js1), d(js2)], [d(i1), d(i2)], [d(a1), d(a2)]


def segment_examples():
    """Single segments, each from its stated upper station."""
    cases = [
        ("vertical-hole", (0, 0, 0, 500, 0, 0)),
        ("turn", (1000, 30, 10, 1030, 30, 16)),
        ("build", (1000, 30, 10, 1030, 33, 10)),
        ("straight-lower-direction", (1000, 30, 10, 1030, 30.005, 10.004)),
        ("general-across-north", (1000, 30, 350, 1030, 32, 10)),
        ("general-across-north-back", (1000, 30, 10, 1030, 32, 350)),
        ("azimuth-0-to-180", (1000, 30, 0, 1030, 32, 180)),
        ("azimuth-180-to-0", (1000, 30, 180, 1030, 32, 0)),
        ("azimuth-minus5-to-370", (1000, 30, -5, 1030, 32, 370)),
        ("inclination-10-to-10.01", (1000, 10, 10, 1030, 10.01, 20)),
        ("inclination-change-nearest-0.01", (1000, 0, 10, 1030, 0.01, 20)),
        ("zero-length", (1000, 30, 100, 1000, 32, 300)),
    ]
    return [Survey(name, stations=pair(*c)) for name, c in cases]


def walk_examples():
    three = rec((100, 0, 0), (200, 10, 45), (300, 20, 60))
    out = [
        Survey("vertical-hole", records=rec((100, 0, 0), (250, 0, 0), (400, 0, 0))),
        Survey("three-stations", records=three),
        Survey("one-record", records=rec((100, 2, 30))),
        Survey("one-record-declination", cpj=-3.5, records=rec((100, 2, 30))),
        Survey("first-record-at-depth-0", records=rec((0, 0, 0), (100, 5, 20), (200, 10, 25))),
        Survey("azimuth-359-declination-5", cpj=5, records=rec((100, 3, 350), (200, 4, 359))),
        Survey("gtdjs-0", gtdjs=0, records=rec((100, 0, 0), (200, 10, 45), (150, 20, 60))),
    ]
    for azi in (45, 135, 225, 315, 0, 90, 180, 270):
        out.append(Survey(f"closure-toward-{azi}", records=rec((100, 10, azi), (200, 12, azi))))
    return out


BUNDLED = ["colorado-horizontal-ft", "deviation-m", "well10-ft", "well1515-ft", "well9-ft"]
WITH_DECLINATION = {"deviation-m"}  # the declination of the demo
# The survey reader takes no "Azimuth Grid" column, so it refuses these two
# files; their readings are taken by position, and their surveys name no
# source for the test to read them again.
BY_POSITION = {"well9-ft", "well10-ft"}


def bundled_surveys(stem):
    path = Path("data/surveys") / f"{stem}.csv"
    by_position = stem in BY_POSITION
    records = read_survey_csv(ROOT / path, by_position)
    source = None if by_position else str(path)
    out = [Survey(f"{stem}-declination-0", records=records, source=source)]
    if stem in WITH_DECLINATION:
        out.append(Survey(f"{stem}-declination-minus-2.5", cpj=-2.5, records=records,
                          source=source))
    return out


class SplitMix64:
    def __init__(self, seed):
        self.s = seed

    def next(self):
        self.s = (self.s + 0x9E3779B97F4A7C15) & 0xFFFFFFFFFFFFFFFF
        z = self.s
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & 0xFFFFFFFFFFFFFFFF
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & 0xFFFFFFFFFFFFFFFF
        return z ^ (z >> 31)

    def unit(self):
        return (self.next() >> 11) * 2.0**-53


def synthetic_records(random_count):
    """A survey that visits every shape and boundary, then a random walk."""
    r = []
    js = 0.0

    def at(step, inc, azi):
        nonlocal js
        js += step
        r.append((js, inc, azi))

    h = 0.01
    at(0, 0, 0)  # the first record at depth 0: a segment of length 0
    at(100, 0, 0)
    at(100, 0, 0)
    at(30, 0.5, 45)
    at(30, 3, 47)
    # Inclination changes just below, at and above 0.01, both ways.
    at(30, 10, 47)
    at(30, 10.01, 47)  # 0.009999999999999787: small
    at(30, 10, 60)
    at(30, float.fromhex("0x1.4051eb851eb86p+3"), 60)  # one ulp above 10.01: not small
    at(30, 0, 60)
    at(30, h, 60)  # exactly the double 0.01: not small
    at(30, 0, 60)  # -0.01: not small
    at(30, float.fromhex("0x1.47ae147ae147ap-7"), 60)  # just below 0.01: small
    at(30, 20, 70)
    # Azimuth changes just below, at and above 0.01, and small across north.
    at(30, 20, 0)
    at(30, 25, h)
    at(30, 25, 0)
    at(30, 25, float.fromhex("0x1.47ae147ae147ap-7"))
    at(30, 25, 10)
    at(30, 25, 10.01)
    at(30, 26, 10)
    at(30, 26, float.fromhex("0x1.4051eb851eb86p+3"))
    at(30, 26, 359.99)
    at(30, 26, 0)  # -359.99 + 360: small across north
    at(30, 26, 359.995)
    at(30, 27, 0.004)
    # Crossing north both ways, and the quadrant bounds 90 and 270.
    at(30, 30, 350)
    at(30, 32, 10)
    at(30, 34, 350)
    at(30, 35, 300)
    at(30, 36, 60)
    at(30, 37, 300)
    at(30, 38, 89.5)
    at(30, 39, 270.5)
    at(30, 40, 89.5)
    at(30, 41, 270)
    at(30, 42, 80)
    at(30, 43, 90)
    at(30, 44, 280)
    at(30, 45, 90)
    at(30, 45, 270)
    at(30, 46, 0)
    at(30, 47, 180)
    at(30, 48, 0)
    at(30, 48, 180)
    at(30, 48, 180)
    at(30, 50, 365)
    at(30, 51, -5)
    at(30, 52, 370)
    # Zero-length and upward segments in every shape.
    at(0, 55, 20)
    at(0, 55, 40)
    at(0, 55.004, 40.003)
    at(0, 60, 40.003)
    at(-12.5, 65, 50)
    at(-7.25, 65.003, 50)
    at(30, 90, 120)
    at(30, 95, 125)
    at(30, 120, 130)
    at(30, 80, 135)
    # Tiny and large angles.
    at(30, 1e-20, 1e-300)
    at(30, 5e-324, -1e-310)
    at(30, 1e-300, 5e-324)
    at(30, 2e-300, 0)
    at(30, 1e-10, 1e-12)
    at(30, 1000, 3600045)
    at(30, 1000.5, 3600046)
    at(30, 1e12, 1e15)
    at(30, 1e12 + 1, 1e15 + 2)
    at(30, 20, 100)
    # Random steps, as a survey goes on.
    g = SplitMix64(20261211)
    inc, azi = 20.0, 100.0
    for _ in range(random_count):
        pick = g.unit()
        if pick < 0.05:
            step = 0.0
        elif pick < 0.07:
            step = -5 * g.unit()
        else:
            step = 30 * g.unit()
        shape = g.unit()
        if shape < 0.15:
            inc += 0.005 * (g.unit() - 0.5)
        elif shape < 0.2:
            inc += h
        elif shape < 0.6:
            inc += 6 * (g.unit() - 0.5)
        else:
            inc = 90 * g.unit()
        turn = g.unit()
        if turn < 0.15:
            azi += 0.005 * (g.unit() - 0.5)
        elif turn < 0.25:
            azi = 355 + 5 * g.unit() if azi < 180 else 2 * g.unit()
        elif turn < 0.6:
            azi += 10 * (g.unit() - 0.5)
        else:
            azi = 360 * g.unit()
        at(step, inc, azi)
    return [tuple(from_double(v) for v in t) for t in r]


def synthetic_surveys():
    records = synthetic_records(160)
    short = records[:100]
    return [
        Survey("synthetic-declination-0", records=records),
        Survey("synthetic-declination-plus-4.5", cpj=4.5, records=short),
        Survey("synthetic-declination-minus-7.25", cpj=-7.25, records=short),
    ]


def golden_files():
    files = {
        "segment-examples.golden": segment_examples(),
        "walk-examples.golden": walk_examples(),
        "synthetic.golden": synthetic_surveys(),
    }
    for stem in BUNDLED:
        files[f"{stem}.golden"] = bundled_surveys(stem)
    return files


# ---------------------------------------------------------------------------
# The file format.

HEADER = """\
# Golden trajectory values, written by reference.py: do not edit by hand.
# Per survey: "survey NAME"; "input records" (loaded with the declination)
# or "input stations" (the station arrays as they stand); "source PATH" when
# the records come from a CSV file; "cpj HEX"; "gtdjs HEX"; then one line per
# station, "end" after the last. Station lines, hex floats as float.hex():
#   k JS JXJ FWJ dCZJS dX dY CZJS X Y BHFW BHJ JYQL   (k >= 1)
#   0 JS JXJ FWJ                                        (input stations only)
# JS JXJ FWJ are the record's readings (records) or the station's (stations).
"""


def render(surveys):
    lines = [HEADER]
    for s in surveys:
        lines.append(f"survey {s.name}\n")
        lines.append(f"input {'records' if s.records is not None else 'stations'}\n")
        if s.source:
            lines.append(f"source {s.source}\n")
        lines.append(f"cpj {hex_of(s.cpj)}\ngtdjs {hex_of(s.gtdjs)}\n")
        if s.records is not None:
            st = load_stations(s.records, s.cpj)
            inputs = [None] + list(s.records)
        else:
            st = s.stations
            inputs = list(zip(*st))
            lines.append("0 " + " ".join(hex_of(v) for v in inputs[0]) + "\n")
        for k, results in enumerate(walk(st, s.gtdjs), start=1):
            values = list(inputs[k]) + list(results)
            lines.append(f"{k} " + " ".join(hex_of(v) for v in values) + "\n")
        lines.append("end\n")
    return "".join(lines)


def main(argv):
    if len(argv) < 2 or argv[1] not in ("--write", "--check"):
        print(__doc__)
        return 2
    folder = Path(argv[2]) if len(argv) > 2 else HERE
    if mpmath is None:
        print("reference.py: mpmath is missing (Debian: python3-mpmath)", file=sys.stderr)
        return 1 if os.environ.get("CI") else 77
    failed = False
    for name, surveys in golden_files().items():
        text = render(surveys)
        path = folder / name
        if argv[1] == "--write":
            path.write_text(text)
            continue
        old = path.read_text() if path.exists() else ""
        if old != text:
            failed = True
            a, b = old.splitlines(), text.splitlines()
            i = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), min(len(a), len(b)))
            print(f"{path}:{i + 1}: differs from the reference", file=sys.stderr)
            print(f"  file:      {a[i] if i < len(a) else '(end of file)'}", file=sys.stderr)
            print(f"  reference: {b[i] if i < len(b) else '(end of file)'}", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
