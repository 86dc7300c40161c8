#!/usr/bin/python3
"""`lkrva table` on SQLite, killed (SIGKILL) at random moments, several times.

After every kill: PRAGMA integrity_check is ok; no record was added or
removed; the readings of complete records are unchanged; an incomplete
record's readings are either still missing or the pair the run fills; each
record's six results are all old (the recognisable values the table was
made with) or all new (those of an uninterrupted run on a fresh copy).
Finally an uninterrupted run on the killed table gives exactly the table of
the uninterrupted run.

  kill-during-table.py LKRVA WORK_DIR [--stations N] [--kills K] [--seed S]

The run is made long by the size of the table; the kills fall at random
moments within the time an uninterrupted run takes.
"""
import argparse
import os
import random
import shutil
import sqlite3
import subprocess
import sys
import time

COLUMNS = ("JS", "JXJ", "FWJ", "CZJS", "X", "Y", "BHFW", "BHJ", "JYQL")
RESULTS = COLUMNS[3:]
OLD = (-1, -2, -3, -4, -5, -6)  # no run gives these six together


def make_survey(path, stations):
    """A smooth well; every 97th record lacks its inclination, every 101st
    its azimuth; the results hold OLD."""
    db = sqlite3.connect(path)
    db.execute("CREATE TABLE survey (ID INTEGER PRIMARY KEY, "
               + ", ".join(c + " DOUBLE PRECISION" for c in COLUMNS) + ")")
    db.execute("CREATE INDEX survey_JS_idx ON survey (JS)")
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO survey SELECT i, i * 0.5, "
        "CASE WHEN i % 97 = 0 THEN NULL ELSE 20 + abs(i % 6000 - 3000) / 200.0 END, "
        "CASE WHEN i % 101 = 0 THEN NULL ELSE (i * 13 % 360000) / 1000.0 END, "
        + ", ".join(str(v) for v in OLD) + " FROM n", (stations,))
    db.commit()
    db.close()


def same(a, b, columns, typed=False):
    """SQL: the columns of rows a and b hold the same values (and, when
    typed, of the same types)."""
    return " AND ".join("%s.%s IS %s.%s" % (a, c, b, c)
                        + (" AND typeof(%s.%s) = typeof(%s.%s)" % (a, c, b, c) if typed else "")
                        for c in columns)


def holds_old(a):
    return " AND ".join("%s.%s IS %d" % (a, c, v) for c, v in zip(RESULTS, OLD))


def compare(path, base_path, reference_path):
    """Opens the killed table beside the base and the reference."""
    db = sqlite3.connect(path)
    db.execute("ATTACH DATABASE ? AS base", (base_path,))
    db.execute("ATTACH DATABASE ? AS ref", (reference_path,))
    return db


def check_after_kill(label, path, base_path, reference_path):
    """Exits 1 unless every record is as the docstring says; gives the
    numbers of records with new and with old results, and of filled ones."""
    check = sqlite3.connect(path).execute("PRAGMA integrity_check").fetchall()
    if check != [("ok",)]:
        print("%s: integrity_check says %r" % (label, check[:10]))
        sys.exit(1)
    db = compare(path, base_path, reference_path)
    counts = db.execute("SELECT (SELECT COUNT(*) FROM main.survey), (SELECT COUNT(*) FROM base.survey), "
                        "(SELECT COUNT(*) FROM main.survey k JOIN base.survey b USING (ID))").fetchone()
    if counts[0] != counts[1] or counts[2] != counts[1]:
        print("%s: records were added or removed (%d now, %d before, %d in common)" % ((label,) + counts))
        sys.exit(1)
    complete = "b.JXJ IS NOT NULL AND b.FWJ IS NOT NULL"
    wrong = ("NOT (" + same("k", "b", ("JS",)) + ") "
             "OR (" + complete + " AND NOT (" + same("k", "b", ("JXJ", "FWJ")) + ")) "
             "OR (NOT (" + complete + ") AND NOT (" + same("k", "b", ("JXJ", "FWJ")) + ") "
             "    AND NOT (" + same("k", "r", ("JXJ", "FWJ")) + ")) "
             "OR NOT ((" + holds_old("k") + ") OR (" + same("k", "r", RESULTS) + "))")
    joined = " FROM main.survey k JOIN base.survey b USING (ID) JOIN ref.survey r USING (ID)"
    # One pass for the counts; the records at fault are looked up only when
    # there are any.
    wrong_count, new, old, filled = db.execute(
        "SELECT SUM(" + wrong + "), SUM(" + same("k", "r", RESULTS) + "), SUM(" + holds_old("k")
        + "), SUM(NOT (" + complete + ") AND " + same("k", "r", ("JXJ", "FWJ")) + ")"
        + joined).fetchone()
    if wrong_count:
        bad = db.execute("SELECT k.ID, k.JS, k.JXJ, k.FWJ, " + ", ".join("k." + c for c in RESULTS)
                         + joined + " WHERE " + wrong + " LIMIT 10").fetchall()
        print("%s: %d records neither as they were nor as an uninterrupted run leaves them "
              "(ID, JS, JXJ, FWJ, %s):\n  %s" % (label, wrong_count, ", ".join(RESULTS),
                                                 "\n  ".join(repr(r) for r in bad)))
        sys.exit(1)
    db.close()
    return new, old, filled


def table_command(lkrva, path):
    return [lkrva, "table", "--connection", "Provider=SQLite;Data Source=" + path,
            "--table", "survey", "--declination", "-2.5", "--quiet"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("lkrva")
    parser.add_argument("work")
    parser.add_argument("--stations", type=int, default=300000)
    parser.add_argument("--kills", type=int, default=5)
    parser.add_argument("--seed", type=int, default=None)
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    rng = random.Random(seed)
    print("seed %d (--seed %d repeats the moments)" % (seed, seed))

    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    # The tool as built, not whatever this machine has registered.
    os.environ["LKRVA_REGISTRY"] = os.path.join(args.work, "no-registry.reg")
    base_path = os.path.join(args.work, "base.sqlite")
    fresh_path = os.path.join(args.work, "fresh.sqlite")
    killed_path = os.path.join(args.work, "killed.sqlite")
    make_survey(base_path, args.stations)
    shutil.copy(base_path, fresh_path)
    shutil.copy(base_path, killed_path)

    start = time.monotonic()
    subprocess.run(table_command(args.lkrva, fresh_path), check=True, stdout=subprocess.DEVNULL)
    duration = time.monotonic() - start
    db = compare(fresh_path, base_path, fresh_path)
    incomplete, left_old = db.execute(
        "SELECT (SELECT COUNT(*) FROM base.survey WHERE JXJ IS NULL OR FWJ IS NULL), "
        "(SELECT COUNT(*) FROM main.survey k WHERE " + holds_old("k") + ")").fetchone()
    db.close()
    print("uninterrupted run: %.2f s for %d stations, %d incomplete"
          % (duration, args.stations, incomplete))
    if left_old:
        print("the uninterrupted run left %d records with old results" % left_old)
        sys.exit(1)

    mixed = 0
    for kill in range(1, args.kills + 1):
        delay = rng.uniform(0, duration)
        run = subprocess.Popen(table_command(args.lkrva, killed_path),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(delay)
        run.kill()
        status = run.wait()
        label = "kill %d at %.2f s" % (kill, delay)
        new, old, filled = check_after_kill(label, killed_path, base_path, fresh_path)
        mixed += 1 if new and old else 0
        print("%s%s: %d records with new results, %d with old; %d of %d incomplete filled"
              % (label, "" if status == -9 else " (the run had ended)", new, old, filled,
                 incomplete))

    subprocess.run(table_command(args.lkrva, killed_path), check=True, stdout=subprocess.DEVNULL)
    db = compare(killed_path, base_path, fresh_path)
    differ = db.execute("SELECT COUNT(*) FROM main.survey k JOIN ref.survey r USING (ID) WHERE NOT ("
                        + same("k", "r", COLUMNS, typed=True) + ")").fetchone()[0]
    db.close()
    if differ:
        print("the run after the kills left %d records other than the uninterrupted run" % differ)
        sys.exit(1)
    # Runs commit once a second: a kill leaves some records new and others
    # old only when runs last longer than that.
    print("killed %d times (%d between two commits): the table stayed whole, and the rerun "
          "equals the uninterrupted run" % (args.kills, mixed))


if __name__ == "__main__":
    main()
