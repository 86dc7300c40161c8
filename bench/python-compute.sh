#!/bin/bash
# The Python package's lkrva.compute on a survey held in NumPy arrays against
# `lkrva compute` on the same survey as CSV (read, fill, walk, write to a
# file), alternated: five rounds, each timing one of either; prints the
# medians of the wall and of the CPU time (user + system; the tool formats on
# two threads, so its CPU time exceeds its wall time) and their ratios. The survey comes from bench/make_survey (1% of
# the readings missing, so both fill too); loading the CSV into the arrays
# is not timed. Both must give the same numbers: the script checks the
# vertical depths of the last round against the tool's output.
#
# Usage: bench/python-compute.sh [STATIONS]   (default 1000000)
# BUILD names a build folder configured with -DLKRVA_BUILD_PYTHON=ON and
# -DLKRVA_BUILD_BENCHMARKS=ON (default build/); Debian's /usr/bin/python3 runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
n=${1:-1000000}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

"$build/bin/make_survey" "$n" --missing 1 > "$tmp/survey.csv"
PYTHONPATH="$build/python" /usr/bin/python3 - "$build/bin/lkrva" "$tmp/survey.csv" "$tmp/out.csv" <<'PY'
import resource
import statistics
import subprocess
import sys
import time

import numpy as np

import lkrva

tool, survey, out = sys.argv[1:4]
md, inc, azi = np.genfromtxt(survey, delimiter=",", skip_header=1, unpack=True)
def children_cpu():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime


python_s, tool_s, python_cpu, tool_cpu = [], [], [], []
for _ in range(5):
    start, cpu = time.perf_counter(), time.process_time()
    r = lkrva.compute(md, inc, azi, declination=-2.5, gtdjs=30.0)
    python_s.append(time.perf_counter() - start)
    python_cpu.append(time.process_time() - cpu)
    start, cpu = time.perf_counter(), children_cpu()
    with open(out, "wb") as f:
        subprocess.run([tool, "compute", survey, "--declination", "-2.5", "--gtdjs", "30"],
                       stdout=f, check=True)
    tool_s.append(time.perf_counter() - start)
    tool_cpu.append(children_cpu() - cpu)
czjs = np.genfromtxt(out, delimiter=",", skip_header=1, usecols=3)
assert np.allclose(r["CZJS"], czjs, rtol=1e-14, atol=0), "the two disagree"
p, t = statistics.median(python_s), statistics.median(tool_s)
pc, tc = statistics.median(python_cpu), statistics.median(tool_cpu)
print(f"stations                 {len(md)}")
print(f"lkrva.compute (memory)   {p:.3f} s wall, {pc:.3f} s CPU  (medians of 5)")
print(f"lkrva compute (CSV)      {t:.3f} s wall, {tc:.3f} s CPU  (medians of 5, alternated)")
print(f"ratio                    {p / t:.2f} of the tool's wall time, {pc / tc:.2f} of its CPU time")
PY
