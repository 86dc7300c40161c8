#!/usr/bin/python3
"""A synthetic oil field for `lkrva field`: N wells in one survey table.

  field-generate.py --wells N --sqlite FILE     a SQLite database, table survey
  field-generate.py --wells N --copy FILE       rows for PostgreSQL's COPY (text format)
  field-generate.py --schema                    the CREATE TABLE for PostgreSQL

Each well has its own total depth (1,000 to 4,000 m) and 1,600 to 2,400
stations (2,000 on average, so 0.5 to 2.5 m apart), and a profile drillers
use: vertical to a kick-off point, a build section (1 to 3 degrees per
30 m) to a hold inclination, a hold, and in half the wells a turn section;
readings carry a little noise, and about 1 % of the records lack their
inclination or azimuth. Every well has its own declination (column
declination, the same on all its records). The same seed gives the same
field, row for row; well W-00001 is the same in a field of 100 or 5,000.
"""
import argparse
import random
import sqlite3
import sys

COLUMNS = ("JS", "JXJ", "FWJ", "CZJS", "X", "Y", "BHFW", "BHJ", "JYQL")
SCHEMA = ("CREATE TABLE survey (ID INTEGER PRIMARY KEY, well VARCHAR(16) NOT NULL, "
          "declination DOUBLE PRECISION, "
          + ", ".join(c + " DOUBLE PRECISION" for c in COLUMNS) + ")")
INDEX = "CREATE INDEX survey_well_js_idx ON survey (well, JS)"


def well_rows(number, seed):
    """(well, declination, depth, inclination, azimuth) of one well."""
    rng = random.Random(seed * 1_000_003 + number)
    name = "W-%05d" % number
    declination = round(rng.uniform(-12, 12), 2)
    total_depth = rng.uniform(1000, 4000)
    stations = rng.randint(1600, 2400)
    step = total_depth / stations
    kickoff = rng.uniform(150, min(1500, total_depth * 0.4))
    build_rate = rng.uniform(1, 3) / 30  # degrees per metre
    hold_inc = rng.uniform(15, 75)
    azimuth0 = rng.uniform(0, 360)
    turn_from = rng.uniform(0.5, 0.8) * total_depth if rng.random() < 0.5 else None
    turn_rate = rng.choice((-1, 1)) * rng.uniform(0.5, 2) / 30
    turn_length = rng.uniform(100, 400)
    rows = []
    for i in range(1, stations + 1):
        depth = round(i * step, 2)
        if depth <= kickoff:
            inc = rng.uniform(0, 0.5)
            azi = rng.uniform(0, 360) if inc < 0.1 else azimuth0
        else:
            inc = min(hold_inc, (depth - kickoff) * build_rate) + rng.gauss(0, 0.05)
            azi = azimuth0
            if turn_from is not None and depth > turn_from:
                azi += turn_rate * min(depth - turn_from, turn_length)
            azi += rng.gauss(0, 0.1)
        inc = round(max(0.0, inc), 3)
        azi = round(azi % 360, 3)
        # About 1 % of the records lack a reading, never the first or last two.
        if 2 < i < stations - 1 and rng.random() < 0.01:
            if rng.random() < 0.5:
                inc = None
            else:
                azi = None
        rows.append((name, declination, depth, inc, azi))
    return rows


def write_sqlite(path, wells, seed):
    db = sqlite3.connect(path)
    db.execute("DROP TABLE IF EXISTS survey")
    db.execute(SCHEMA)
    n = 0
    for w in range(1, wells + 1):
        rows = well_rows(w, seed)
        db.executemany("INSERT INTO survey (ID, well, declination, JS, JXJ, FWJ) "
                       "VALUES (?, ?, ?, ?, ?, ?)",
                       [(n + k + 1,) + r for k, r in enumerate(rows)])
        n += len(rows)
    db.execute(INDEX)
    db.commit()
    db.close()
    return n


def write_copy(path, wells, seed):
    def cell(v):
        return "\\N" if v is None else str(v)
    n = 0
    with open(path, "w") as out:
        for w in range(1, wells + 1):
            for r in well_rows(w, seed):
                n += 1
                out.write("\t".join([str(n)] + [cell(v) for v in r]
                                    + ["\\N"] * 6) + "\n")
    return n


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--wells", type=int, default=100)
    ap.add_argument("--seed", type=int, default=16)
    ap.add_argument("--sqlite")
    ap.add_argument("--copy")
    ap.add_argument("--schema", action="store_true")
    a = ap.parse_args()
    if a.schema:
        print(SCHEMA + ";\n" + INDEX + ";")
        return
    if not a.sqlite and not a.copy:
        ap.error("give --sqlite FILE or --copy FILE")
    if a.sqlite:
        n = write_sqlite(a.sqlite, a.wells, a.seed)
        print("wrote %d wells, %d stations to %s" % (a.wells, n, a.sqlite), file=sys.stderr)
    if a.copy:
        n = write_copy(a.copy, a.wells, a.seed)
        print("wrote %d wells, %d stations to %s" % (a.wells, n, a.copy), file=sys.stderr)


if __name__ == "__main__":
    main()
