"""Shared fixtures: the lkrva tool the package is compared with, and the bundled surveys."""

import csv
import io
import os
import pathlib
import shutil
import subprocess

import numpy as np
import pytest

HERE = pathlib.Path(__file__).resolve().parent
SURVEYS = pathlib.Path(os.environ.get("LKRVA_SURVEYS", HERE.parents[1] / "data" / "surveys"))


def bits(values):
    """The doubles' bit patterns, so that equal means the same bits (NaN and -0 too)."""
    return np.ascontiguousarray(values, dtype=np.float64).view(np.uint64)


@pytest.fixture(scope="session")
def tool():
    """Runs the lkrva tool (LKRVA_TOOL, else the first on PATH); returns its standard output."""
    path = os.environ.get("LKRVA_TOOL") or shutil.which("lkrva")
    if not path:
        if os.environ.get("CI"):
            pytest.fail("no lkrva tool: set LKRVA_TOOL")
        pytest.skip("no lkrva tool to compare with (set LKRVA_TOOL)")

    def run(*args, check=True):
        done = subprocess.run([path, *map(str, args)], capture_output=True, text=True,
                              stdin=subprocess.DEVNULL)
        if check and done.returncode != 0:
            raise AssertionError(f"lkrva {' '.join(map(str, args))}: {done.stderr}")
        return done

    return run


def read_exact_csv(text):
    """The columns of a CSV the tool wrote with --exact, as float64 arrays (NaN for empty)."""
    rows = list(csv.reader(io.StringIO(text)))
    header, body = rows[0], rows[1:]
    return {name: np.array([float(r[i]) if r[i] else np.nan for r in body])
            for i, name in enumerate(header)}


def write_survey_csv(path, md, inc, azi):
    """A survey CSV with the header JS,JXJ,FWJ; NaN becomes an empty cell."""
    def cell(v):
        return "" if np.isnan(v) else repr(float(v))
    with open(path, "w", encoding="ascii") as f:
        f.write("JS,JXJ,FWJ\n")
        for row in zip(md, inc, azi):
            f.write(",".join(cell(v) for v in row) + "\n")
