"""LKRVA: borehole trajectories by the radius-of-curvature method (or minimum curvature).

    import numpy as np, lkrva
    r = lkrva.compute(md, inc, azi, declination=-2.5, gtdjs=30.0)
    r["CZJS"], r["X"], r["Y"], r["BHFW"], r["BHJ"], r["JYQL"]   # NumPy arrays

``compute`` works in memory and gives the bits ``lkrva compute --exact``
gives for the same survey. ``table`` and ``record`` run the KRVA server
(``liblkrva.so``) on a survey table, as ``lkrva table`` and ``lkrva record``
do, with the declination given here instead of asked for.
"""

import math
from collections.abc import Mapping

from . import _lkrva

__all__ = ["compute", "table", "record", "RunError", "COLUMNS", "TIE_IN"]

#: The nine columns of a survey table, by the names the server knows them.
COLUMNS = ("JS", "JXJ", "FWJ", "CZJS", "X", "Y", "BHFW", "BHJ", "JYQL")

#: A run that the server refused or that failed; the message is its cause
#: (what the database said, the column that is missing, the station whose
#: result overflowed).
RunError = _lkrva.RunError


#: The names of the six values of a tie-in, in their order.
TIE_IN = ("MD", "CZJS", "X", "Y", "JXJ", "FWJ")


def _tie_in(tie_in):
    """None, or the tie-in as a tuple of six floats; ValueError for anything else."""
    if tie_in is None:
        return None
    try:
        values = tuple(float(v) for v in tie_in)
    except (TypeError, ValueError) as error:
        raise ValueError(f"tie_in must be six numbers {','.join(TIE_IN)}: {error}") from None
    if len(values) != 6:
        raise ValueError(f"tie_in must be six numbers {','.join(TIE_IN)} (got {len(values)})")
    for name, value in zip(TIE_IN, values):
        if not math.isfinite(value):
            raise ValueError(f"tie_in: {name} is not a finite number ({value})")
    return values


def compute(md, inc, azi, declination=0.0, gtdjs=30.0, method="rc", tie_in=None):
    """Computes the trajectory of a survey held in memory.

    md, inc, azi: measured depths, inclinations and azimuths (degrees) of
    the stations; anything NumPy turns into a float64 vector. NaN in inc or
    azi is a missing reading, filled by interpolation in depth as ``lkrva
    compute`` fills an empty cell. declination (degrees) is added to every
    azimuth; gtdjs is the curvature's reference length. The stations are
    walked in ascending depth (equal depths in the order given), as ``lkrva
    compute`` walks a CSV survey.

    method: "rc" (radius of curvature) or "mc" (minimum curvature, JYQL
    then the dogleg severity per gtdjs); "radius-of-curvature" and
    "minimum-curvature" too, as ``lkrva compute --method`` takes them.
    tie_in: six numbers MD, CZJS, X, Y, JXJ, FWJ, the station the walk
    starts from instead of the wellhead, as ``lkrva compute --tie-in``
    (its azimuth a reading: the declination is added to it).

    Returns a dict of six float64 arrays, one value per station at the
    station's position in md: CZJS
    (vertical depth), X (north), Y (east), BHFW (closure azimuth), BHJ
    (closure distance), JYQL (curvature per gtdjs).

    Raises ValueError for arrays of different lengths or dimensions, an
    empty survey, a missing depth, an unknown method, a tie-in that is not
    six finite numbers, or a result that is not a finite number
    (the message names the station, its depth and the result).
    """
    return _lkrva.compute(md, inc, azi, float(declination), float(gtdjs), str(method),
                          _tie_in(tie_in))


def _column_names(columns):
    names = dict(zip(COLUMNS, COLUMNS))
    if columns is None:
        columns = {}
    if not isinstance(columns, Mapping):
        raise TypeError("columns must map JS/JXJ/FWJ/CZJS/X/Y/BHFW/BHJ/JYQL to column names")
    for key, name in columns.items():
        if key not in names:
            raise ValueError(f"columns: unknown name {key!r}; known are {', '.join(COLUMNS)}")
        if not isinstance(name, str):
            raise TypeError(f"columns: the column of {key} must be a str")
        names[key] = name
    return [names[key] for key in COLUMNS]


def table(connection, table, filter="", columns=None, declination=0.0, gtdjs=30.0, method="rc",
          tie_in=None):
    """Computes a whole survey table, as ``lkrva table`` does.

    connection: ``Provider=SQLite;Data Source=PATH``, or an ODBC string.
    filter: the SQL condition that selects the records ("" for all).
    columns: a dict naming the table's columns where they differ from the
    names JS, JXJ, FWJ, CZJS, X, Y, BHFW, BHJ, JYQL, e.g. {"JS": "Depth"}.
    The run fills missing readings into the table, then writes the six
    results into every record. method and tie_in as for compute, as ``lkrva
    table --method --tie-in`` takes them; they hold for this run only (the
    next runs are by radius of curvature from the wellhead unless they say
    otherwise).

    Returns what the table holds afterwards: a dict of nine float64 arrays
    under the keys JS ... JYQL, one value per record the filter selects, in
    ascending depth (NaN for NULL), and the run report's counts as ints:
    records (records read), results_written, readings_filled.

    Raises RunError with the cause when the run fails (the records above
    the failing station keep their new results; see results_written in
    the README), ValueError for a declination that is no finite number,
    an unknown method or a tie-in that is not six finite numbers.
    """
    return _lkrva.table(connection, table, filter, _column_names(columns), float(declination),
                        float(gtdjs), str(method), _tie_in(tie_in))


def record(connection, table, depth, filter="", columns=None, declination=0.0, gtdjs=30.0,
           method="rc", tie_in=None):
    """Computes one station of a survey table, as ``lkrva record`` does.

    depth must equal a station's depth exactly. Missing readings are filled
    into the table first; no result is written. method and tie_in as for
    table, for this run only. Returns a dict of the eight
    values as floats: JXJ, FWJ, CZJS, BHJ, BHFW, X, Y, JYQL. Raises
    RunError with the cause when no result came back.
    """
    return _lkrva.record(connection, table, float(depth), filter, _column_names(columns),
                         float(declination), float(gtdjs), str(method), _tie_in(tie_in))
