"""lkrva.table and lkrva.record against `lkrva table` and `lkrva record` on SQLite surveys."""

import shutil
import sqlite3

import numpy as np
import pytest

import lkrva
from conftest import SURVEYS, bits, read_exact_csv, write_survey_csv

COLUMNS = ("JS", "JXJ", "FWJ", "CZJS", "X", "Y", "BHFW", "BHJ", "JYQL")


def sqlite(path):
    return f"Provider=SQLite;Data Source={path}"


@pytest.fixture
def survey(tool, tmp_path):
    """deviation-m.csv with gaps in its readings, as the table `survey` of a fresh SQLite file;
    returns its path and the readings (NaN where missing)."""
    full = read_exact_csv(tool("compute", SURVEYS / "deviation-m.csv", "--exact").stdout)
    md, inc, azi = full["JS"], full["JXJ"].copy(), full["FWJ"].copy()
    inc[5:60:9] = np.nan
    azi[0] = np.nan
    azi[7:70:6] = np.nan
    csv_path = tmp_path / "gaps.csv"
    write_survey_csv(csv_path, md, inc, azi)
    db = tmp_path / "well.sqlite"
    db.touch()
    tool("import", csv_path, "--connection", sqlite(db), "--table", "survey", "--create")
    return db, (md, inc, azi)


def exported(tool, db):
    return read_exact_csv(tool("export", "--connection", sqlite(db), "--table", "survey",
                               "--exact").stdout)


def test_table_writes_what_the_tool_writes_and_returns_it(tool, survey, tmp_path):
    db, (md, inc, azi) = survey
    by_tool = tmp_path / "by-tool.sqlite"
    shutil.copy(db, by_tool)
    tool("table", "--connection", sqlite(by_tool), "--table", "survey", "--declination", -2.5,
         "--gtdjs", 25, "--quiet")

    got = lkrva.table(sqlite(db), "survey", declination=-2.5, gtdjs=25)

    expected, table = exported(tool, by_tool), exported(tool, db)
    for name in COLUMNS:
        np.testing.assert_array_equal(bits(table[name]), bits(expected[name]), err_msg=name)
        np.testing.assert_array_equal(bits(got[name]), bits(table[name]), err_msg=name)
    missing = int(np.count_nonzero(np.isnan(inc) | np.isnan(azi)))
    assert (got["records"], got["results_written"], got["readings_filled"]) == (
        len(md), len(md), missing)
    # The table holds the same trajectory as the survey computed in memory,
    # five results as their 15-digit text.
    memory = lkrva.compute(md, inc, azi, declination=-2.5, gtdjs=25)
    np.testing.assert_array_equal(bits(got["JYQL"]), bits(memory["JYQL"]))
    np.testing.assert_allclose(got["CZJS"], memory["CZJS"], rtol=1e-14)


TIE_IN = (50.0, 49.875, 0.5, -0.25, 0.75, 355.0)  # above deviation-m.csv's first station


@pytest.mark.parametrize("method, tie_in", [("mc", None), ("rc", TIE_IN), ("mc", TIE_IN)])
def test_a_method_and_a_tie_in_hold_for_their_run_only(tool, survey, tmp_path, method, tie_in):
    """table and record by the method from the tie-in: what `lkrva table --method --tie-in`
    writes, the trajectory compute gives; the next run is by radius of curvature again."""
    db, (md, inc, azi) = survey
    by_tool = tmp_path / "by-tool.sqlite"
    shutil.copy(db, by_tool)
    options = ["--method", method] + (["--tie-in", ",".join(map(repr, tie_in))] if tie_in else [])
    tool("table", "--connection", sqlite(by_tool), "--table", "survey", "--declination", -2.5,
         "--quiet", *options)
    memory = lkrva.compute(md, inc, azi, declination=-2.5, method=method, tie_in=tie_in)

    got = lkrva.table(sqlite(db), "survey", declination=-2.5, method=method, tie_in=tie_in)

    expected = exported(tool, by_tool)
    for name in COLUMNS:
        np.testing.assert_array_equal(bits(got[name]), bits(expected[name]), err_msg=name)
    np.testing.assert_array_equal(bits(got["JYQL"]), bits(memory["JYQL"]))
    np.testing.assert_allclose(got["CZJS"], memory["CZJS"], rtol=1e-14)
    station = lkrva.record(sqlite(db), "survey", md[40], declination=-2.5, method=method,
                           tie_in=tie_in)
    for name in ("CZJS", "BHJ", "BHFW", "X", "Y", "JYQL"):
        assert bits(station[name]) == bits(memory[name][40]), name

    by_default = lkrva.compute(md, inc, azi, declination=-2.5)
    after = lkrva.record(sqlite(db), "survey", md[40], declination=-2.5)
    for name in ("CZJS", "X", "Y", "JYQL"):
        assert bits(after[name]) == bits(by_default[name][40]), name
    assert (after["X"], after["Y"]) != (station["X"], station["Y"])


@pytest.mark.parametrize("options, message", [
    ({"method": "mcc"}, "not known"), ({"tie_in": TIE_IN[:4]}, "six numbers"),
    ({"tie_in": TIE_IN[:5] + (float("inf"),)}, "FWJ is not a finite number")])
def test_a_bad_method_or_tie_in_is_refused_before_anything_runs(options, message):
    with pytest.raises(ValueError, match=message):
        lkrva.table("Provider=SQLite;Data Source=/nonexistent", "survey", **options)
    with pytest.raises(ValueError, match=message):
        lkrva.record("Provider=SQLite;Data Source=/nonexistent", "survey", 100.0, **options)


def test_named_columns_and_a_filter(tool, tmp_path):
    """Other column names through `columns`; the filter chooses the records and the neighbours."""
    db = tmp_path / "named.sqlite"
    with sqlite3.connect(db) as c:
        c.execute("CREATE TABLE s (ID INTEGER PRIMARY KEY, well TEXT, Depth REAL, Inc REAL,"
                  " Azi REAL, TVD REAL, N REAL, E REAL, CAz REAL, CDist REAL, DLS REAL)")
        c.executemany("INSERT INTO s (well, Depth, Inc, Azi) VALUES (?, ?, ?, ?)", [
            ("A", 100, 2, 10), ("B", 150, 40, 200), ("A", 200, None, 30), ("A", 300, 6, 50)])
    names = {"JS": "Depth", "JXJ": "Inc", "FWJ": "Azi", "CZJS": "TVD", "X": "N", "Y": "E",
             "BHFW": "CAz", "BHJ": "CDist", "JYQL": "DLS"}

    got = lkrva.table(sqlite(db), "s", filter="well = 'A'", columns=names)

    np.testing.assert_array_equal(got["JS"], [100, 200, 300])
    assert got["JXJ"][1] == 4  # between 2 and 6, not from well B
    memory = lkrva.compute([100, 200, 300], [2, 4, 6], [10, 30, 50])
    np.testing.assert_array_equal(bits(got["JYQL"]), bits(memory["JYQL"]))
    with sqlite3.connect(db) as c:
        assert c.execute("SELECT TVD FROM s WHERE well = 'B'").fetchone() == (None,)


def test_record_gives_the_station_of_the_survey_computed_in_memory(survey):
    db, (md, inc, azi) = survey
    station = 40
    memory = lkrva.compute(md, inc, azi, declination=1.5)

    got = lkrva.record(sqlite(db), "survey", md[station], declination=1.5)

    assert list(got) == ["JXJ", "FWJ", "CZJS", "BHJ", "BHFW", "X", "Y", "JYQL"]
    for name in ("CZJS", "BHJ", "BHFW", "X", "Y", "JYQL"):
        assert bits(got[name]) == bits(memory[name][station]), name


def test_record_matches_the_tool(tool, survey):
    db, (md, _, _) = survey
    line = tool("record", "--connection", sqlite(db), "--table", "survey", "--depth",
                repr(md[12]), "--declination", -2.5, "--csv").stdout.splitlines()
    expected = dict(zip(line[0].split(","), map(float, line[1].split(","))))
    got = lkrva.record(sqlite(db), "survey", md[12], declination=-2.5)
    for name, value in expected.items():
        assert float(f"{got[name]:.15g}") == value, name


@pytest.mark.parametrize("call, cause", [
    (lambda db: lkrva.table(sqlite(db), "nowhere"), "nowhere"),
    (lambda db: lkrva.table(sqlite(db.parent / "absent.sqlite"), "survey"), "absent.sqlite"),
    (lambda db: lkrva.table(sqlite(db), "survey", columns={"CZJS": "JS"}),
     "the result column CZJS=JS is the depth column"),
    (lambda db: lkrva.table(sqlite(db), "survey", columns={"JXJ": "Inclination"}), "Inclination"),
    (lambda db: lkrva.table(sqlite(db), "survey", filter="JS in (30, 60)"), "JS in"),
    (lambda db: lkrva.record(sqlite(db), "survey", 12.345), "12.345"),
])
def test_a_failed_run_raises_run_error_with_its_cause(survey, call, cause):
    db, _ = survey
    with pytest.raises(lkrva.RunError, match=cause.replace("(", r"\(")) as error:
        call(db)
    assert isinstance(error.value, RuntimeError)


def test_a_run_that_fails_part_way_says_why_and_keeps_what_it_committed(survey):
    db, (md, _, _) = survey
    with sqlite3.connect(db) as c:  # refuse the vertical depths below 1000 m
        c.execute("CREATE TRIGGER deep BEFORE UPDATE OF CZJS ON survey WHEN NEW.CZJS > 1000"
                  " BEGIN SELECT RAISE(ABORT, 'too deep'); END")
    with pytest.raises(lkrva.RunError, match="too deep"):
        lkrva.table(sqlite(db), "survey")
    with sqlite3.connect(db) as c:
        kept = c.execute("SELECT COUNT(*), MAX(CZJS) FROM survey WHERE CZJS IS NOT NULL").fetchone()
    assert 0 < kept[0] < len(md) and kept[1] <= 1000


@pytest.mark.parametrize("columns, error", [
    ({"Depth": "JS"}, ValueError), (["JS"], TypeError), ({"JS": 3}, TypeError)])
def test_columns_are_checked_before_anything_runs(columns, error):
    with pytest.raises(error):
        lkrva.table("Provider=SQLite;Data Source=/nonexistent", "survey", columns=columns)


def test_a_declination_that_is_no_number_is_refused():
    with pytest.raises(ValueError, match="declination"):
        lkrva.record("Provider=SQLite;Data Source=/nonexistent", "survey", 100.0,
                     declination=float("nan"))


def test_runs_from_several_threads_take_turns(survey, tmp_path):
    """The calls release the GIL; runs on two tables at once give what one at a time gives."""
    from concurrent.futures import ThreadPoolExecutor

    db, (md, inc, azi) = survey
    copies = [tmp_path / f"copy{i}.sqlite" for i in range(4)]
    for copy in copies:
        shutil.copy(db, copy)
    alone = lkrva.table(sqlite(db), "survey", declination=-2.5)
    with ThreadPoolExecutor(4) as pool:
        tables = list(pool.map(lambda c: lkrva.table(sqlite(c), "survey", declination=-2.5),
                               copies))
        records = list(pool.map(lambda d: lkrva.record(sqlite(copies[0]), "survey", d,
                                                       declination=-2.5), md[::10]))
    for got in tables:
        for name in COLUMNS:
            np.testing.assert_array_equal(bits(got[name]), bits(alone[name]), err_msg=name)
    for got, k in zip(records, range(0, len(md), 10)):
        assert bits(got["JYQL"]) == bits(alone["JYQL"][k])
