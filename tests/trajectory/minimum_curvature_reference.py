#!/usr/bin/python3
"""Independent reference for the minimum-curvature walk.

Computes every station of a few surveys by minimum curvature with mpmath at
60 significant digits, from the textbook formulas (dogleg from the cosine
law of the two station directions, ratio factor (2/beta)*tan(beta/2),
RF = 1 for beta = 0), and writes them to golden/minimum-curvature.txt:
"survey NAME", "cpj X", "gtdjs X", then one line per station
"JS CZJS X Y JYQL" with 17 significant digits, "end" after the last. It
shares no code with the engine; the engine's results must agree within a
relative 1e-12 (tests/trajectory/minimum_curvature_test.cpp).

Usage:
    /usr/bin/python3 minimum_curvature_reference.py --write   write the file
    /usr/bin/python3 minimum_curvature_reference.py --check   compare with it
--check exits 0 when equal, 1 on a difference and 77 (skipped) without
mpmath, unless CI is set.
"""

import csv
import os
import sys
from pathlib import Path

try:
    import mpmath
except ImportError:  # pragma: no cover - depends on the machine
    mpmath = None

HERE = Path(__file__).resolve().parent
ROOT = HERE.parents[1]
OUT = HERE / "golden" / "minimum-curvature.txt"


def read_csv(rel, skip, md, inc, azi):
    rows = []
    with open(ROOT / rel, newline="") as f:
        lines = list(csv.reader(f))[skip:]
    for r in lines:
        if not r or not r[md].strip():
            continue
        rows.append((float(r[md]), float(r[inc]), float(r[azi])))
    return rows


def walk(records, cpj, gtdjs):
    """Stations as the tool loads them: the wellhead at depth 0 pointing as
    the first record does, every azimuth plus the declination."""
    mp = mpmath.mp
    rad = lambda d: mpmath.mpf(d) * mp.pi / 180
    md0, i0, a0 = 0, 0, records[0][2] + cpj
    prev = (mpmath.mpf(md0), rad(i0), rad(a0))
    tvd = n = e = mpmath.mpf(0)
    out = []
    for js, inc, azi in records:
        cur = (mpmath.mpf(js), rad(inc), rad(mpmath.mpf(azi) + cpj))
        L = cur[0] - prev[0]
        i1, a1 = prev[1], prev[2]
        i2, a2 = cur[1], cur[2]
        cosb = mpmath.cos(i2 - i1) - mpmath.sin(i1) * mpmath.sin(i2) * (1 - mpmath.cos(a2 - a1))
        cosb = max(min(cosb, mpmath.mpf(1)), mpmath.mpf(-1))
        beta = mpmath.acos(cosb)
        rf = mpmath.mpf(1) if beta == 0 else 2 / beta * mpmath.tan(beta / 2)
        tvd += L / 2 * (mpmath.cos(i1) + mpmath.cos(i2)) * rf
        n += L / 2 * (mpmath.sin(i1) * mpmath.cos(a1) + mpmath.sin(i2) * mpmath.cos(a2)) * rf
        e += L / 2 * (mpmath.sin(i1) * mpmath.sin(a1) + mpmath.sin(i2) * mpmath.sin(a2)) * rf
        dls = mpmath.mpf(0) if L == 0 else beta * 180 / mp.pi * gtdjs / L
        out.append((js, tvd, n, e, dls))
        prev = cur
    return out


def surveys():
    # A textbook worked example (Lapeyrouse, "Formulas and Calculations for
    # Drilling, Production and Workover"): 3500 ft, 15 deg, 20 deg to
    # 3600 ft, 25 deg, 45 deg.
    yield "worked-example", [(3500.0, 15.0, 20.0), (3600.0, 25.0, 45.0)], 0.0, 100.0
    yield "deviation-m", read_csv("data/surveys/deviation-m.csv", 1, 0, 1, 2), 0.0, 30.0
    yield "deviation-m-declination-minus-2.5", read_csv(
        "data/surveys/deviation-m.csv", 1, 0, 1, 2), -2.5, 30.0
    yield "well1515-ft", read_csv("data/surveys/well1515-ft.csv", 2, 2, 3, 4), 0.0, 100.0
    # Small doglegs, a turn across north, a horizontal turn, a straight hole,
    # a segment of length 0.
    yield "segments", [(100.0, 0.0, 0.0), (200.0, 1e-6, 0.0), (300.0, 1e-6, 1e-6),
                       (400.0, 10.0, 350.0), (500.0, 12.0, 10.0), (600.0, 90.0, 10.0),
                       (700.0, 90.0, 100.0), (700.0, 90.0, 100.0), (800.0, 90.0, 100.0),
                       (900.0, 170.0, 280.0)], 0.0, 30.0


def text():
    mpmath.mp.dps = 60
    lines = ["# Written by minimum_curvature_reference.py: do not edit by hand.",
             "# Per survey: survey NAME, cpj, gtdjs, stations \"JS CZJS X Y JYQL\", end."]
    for name, records, cpj, gtdjs in surveys():
        lines += ["survey " + name, "cpj %r" % cpj, "gtdjs %r" % gtdjs]
        for r in records:
            lines.append("record %r %r %r" % r)
        for js, tvd, n, e, dls in walk(records, cpj, gtdjs):
            lines.append("station %r %s %s %s %s" % (js, *(mpmath.nstr(v, 17, min_fixed=-5, max_fixed=20)
                                                           for v in (tvd, n, e, dls))))
        lines.append("end")
    return "\n".join(lines) + "\n"


def main():
    mode = sys.argv[1] if len(sys.argv) > 1 else "--check"
    if mpmath is None:
        print("minimum_curvature_reference.py: no mpmath (python3-mpmath)", file=sys.stderr)
        return 1 if os.environ.get("CI") else 77
    if mode == "--write":
        OUT.write_text(text())
        return 0
    if OUT.read_text() != text():
        print("golden/minimum-curvature.txt differs from what the reference computes",
              file=sys.stderr)
        return 1
    print("minimum-curvature reference unchanged")
    return 0


if __name__ == "__main__":
    sys.exit(main())
