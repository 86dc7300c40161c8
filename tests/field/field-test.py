#!/usr/bin/python3
"""`lkrva field` end to end, one case per call:

  field-test.py LKRVA WORK_DIR CASE [PG_STATE_DIR ODBC_DIR]

  failing_well     a well whose write is refused fails alone: the others are
                   computed as `lkrva table --filter` computes each, it is
                   left untouched, exit 1, the summary names it and its cause
  declinations     per well from a column (a well whose records disagree
                   fails) and from a CSV (a well it lacks fails); none: exit 2
  resume           SIGKILL of the tool mid-run, then of one worker: every
                   well complete or untouched; --resume completes the field
  postgres         PostgreSQL with two workers equals SQLite's results
                   (exit 77, skipped, without a cluster unless CI=true)
"""
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import time

COLUMNS = ("JS", "JXJ", "FWJ", "CZJS", "X", "Y", "BHFW", "BHJ", "JYQL")
RESULTS = ("CZJS", "X", "Y", "BHFW", "BHJ", "JYQL")
HERE = os.path.dirname(os.path.abspath(__file__))
GENERATE = os.path.join(HERE, "..", "..", "bench", "field-generate.py")
BIG_WELL = 150000  # stations

LKRVA, WORK, CASE = sys.argv[1], sys.argv[2], sys.argv[3]


def fail(message):
    print("FAILED: " + message)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


def cs(path):
    return "Provider=SQLite;Data Source=" + path


def make_field(path, wells, stations=120, declinations=None):
    """`wells` (names) of `stations` records each, depths 10, 20, ...; some
    readings missing; declination per well from `declinations`."""
    if os.path.exists(path):
        os.remove(path)
    db = sqlite3.connect(path)
    db.execute("CREATE TABLE survey (ID INTEGER PRIMARY KEY, well TEXT, declination REAL, "
               + ", ".join(c + " DOUBLE PRECISION" for c in COLUMNS) + ")")
    db.execute("CREATE INDEX survey_well_js ON survey (well, JS)")
    n = 0
    for k, w in enumerate(wells):
        for i in range(1, stations + 1):
            n += 1
            missing = i in (15, 40 + k)
            db.execute("INSERT INTO survey (ID, well, declination, JS, JXJ, FWJ) "
                       "VALUES (?, ?, ?, ?, ?, ?)",
                       (n, w, (declinations or {}).get(w), i * 10.0,
                        None if missing else 3 + (i * (k + 1)) % 11, (i * 7 + k * 40) % 360))
    db.commit()
    db.close()


def rows(path, where="1=1", params=()):
    db = sqlite3.connect(path)
    r = db.execute("SELECT * FROM survey WHERE " + where + " ORDER BY ID", params).fetchall()
    db.close()
    return r


def field(args, timeout=300):
    r = subprocess.run([LKRVA, "field"] + args, capture_output=True, timeout=timeout)
    return r.returncode, r.stdout.decode(), r.stderr.decode()


def table_per_well(path, wells, declination_of):
    """The reference: `lkrva table --filter "well = '...'"` well by well."""
    for w in wells:
        quoted = "'" + w.replace("'", "''") + "'"
        r = subprocess.run([LKRVA, "table", "--connection", cs(path), "--table", "survey",
                            "--filter", "well = " + quoted, "--declination",
                            str(declination_of(w)), "--quiet"], capture_output=True, timeout=120)
        check(r.returncode == 0, "lkrva table for %s: %s" % (w, r.stderr.decode()))


def summary(path):
    import csv
    with open(path, newline="") as f:
        return {r["well"]: r for r in csv.DictReader(f)}


def case_failing_well():
    wells = ["A-1", "B'2", "C 3", "D"]
    db = os.path.join(WORK, "field.sqlite")
    make_field(db, wells)
    # Well C 3 refuses its results at one depth.
    con = sqlite3.connect(db)
    con.execute("CREATE TRIGGER refuse BEFORE UPDATE OF CZJS ON survey "
                "WHEN new.well = 'C 3' AND new.JS = 800 "
                "BEGIN SELECT raise(abort, 'value out of range'); END")
    con.commit()
    con.close()
    reference = os.path.join(WORK, "reference.sqlite")
    shutil.copy(db, reference)
    before = rows(db)
    code, out, err = field(["--connection", cs(db), "--table", "survey", "--each", "well",
                            "--declination", "-2.5", "--summary", os.path.join(WORK, "s.csv"),
                            "--state", os.path.join(WORK, "state"), "--jobs", "2"])
    check(code == 1, "exit %d, not 1: %s" % (code, err))
    check("SQLite has one writer" in err, "no word that SQLite runs one well at a time: " + err)
    s = summary(os.path.join(WORK, "s.csv"))
    check(set(s) == set(wells), "summary wells: %s" % sorted(s))
    check(s["C 3"]["status"] == "failed" and "value out of range" in s["C 3"]["cause"],
          "C 3 in the summary: %s" % s["C 3"])
    check("C 3" in out and "value out of range" in out, "the printed summary: " + out)
    check(rows(db, "well = 'C 3'") == [r for r in before if r[1] == "C 3"],
          "the failing well was changed")
    for w in ("A-1", "B'2", "D"):
        check(s[w]["status"] == "completed" and s[w]["stations"] == "120"
              and s[w]["filled"] == "2", "%s in the summary: %s" % (w, s[w]))
    # Each computed well as `lkrva table --filter` computes it.
    table_per_well(reference, ["A-1", "B'2", "D"], lambda w: -2.5)
    for w in ("A-1", "B'2", "D"):
        got, want = rows(db, "well = ?", (w,)), rows(reference, "well = ?", (w,))
        check(got == want, "well %s differs from lkrva table's" % w)
    bottom = rows(db, "well = 'D' AND JS = 1200")[0]
    check(float(s["D"]["CZJS"]) == bottom[6] and float(s["D"]["X"]) == bottom[7],
          "summary bottom of D: %s vs %s" % (s["D"], bottom))
    # Without the trigger, --resume computes only C 3.
    con = sqlite3.connect(db)
    con.execute("DROP TRIGGER refuse")
    con.commit()
    con.close()
    code, out, err = field(["--connection", cs(db), "--table", "survey", "--each", "well",
                            "--declination", "-2.5", "--state", os.path.join(WORK, "state"),
                            "--resume"])
    check(code == 0, "resume: exit %d: %s" % (code, err))
    check("3 of 4 wells are done already" in err, "resume said: " + err)
    check(all(r[6] is not None for r in rows(db)), "resume left records without results")


def case_declinations():
    wells = ["N1", "N2", "N3"]
    db = os.path.join(WORK, "decl.sqlite")
    make_field(db, wells, declinations={"N1": 1.5, "N2": -4.25, "N3": 2.0})
    con = sqlite3.connect(db)
    con.execute("UPDATE survey SET declination = 2.5 WHERE well = 'N3' AND ID % 2 = 0")
    con.commit()
    con.close()
    reference = os.path.join(WORK, "decl-reference.sqlite")
    shutil.copy(db, reference)
    before = rows(db)
    state = os.path.join(WORK, "state")
    code, out, err = field(["--connection", cs(db), "--table", "survey", "--each", "well",
                            "--declination-column", "declination", "--state", state,
                            "--summary", os.path.join(WORK, "s.csv"), "--quiet"])
    check(code == 1, "column: exit %d: %s" % (code, err))
    s = summary(os.path.join(WORK, "s.csv"))
    check(s["N3"]["status"] == "failed" and "disagree" in s["N3"]["cause"],
          "N3: %s" % s["N3"])
    check(rows(db, "well = 'N3'") == [r for r in before if r[1] == "N3"], "N3 was changed")
    table_per_well(reference, ["N1", "N2"], {"N1": 1.5, "N2": -4.25}.get)
    for w in ("N1", "N2"):
        check(rows(db, "well = ?", (w,)) == rows(reference, "well = ?", (w,)),
              "column: well %s differs from lkrva table's" % w)

    # From a CSV: a header, a quoted name; N2 lacks one.
    db2 = os.path.join(WORK, "decl2.sqlite")
    make_field(db2, wells)
    csv_path = os.path.join(WORK, "declinations.csv")
    with open(csv_path, "w") as f:
        f.write('well,declination\n"N1",1.5\nN3,2\n')
    code, out, err = field(["--connection", cs(db2), "--table", "survey", "--each", "well",
                            "--declinations", csv_path, "--state", state,
                            "--summary", os.path.join(WORK, "s2.csv")])
    check(code == 1, "file: exit %d: %s" % (code, err))
    s = summary(os.path.join(WORK, "s2.csv"))
    check(s["N2"]["status"] == "failed" and "no declination for it" in s["N2"]["cause"],
          "N2: %s" % s["N2"])
    check(all(r[6] is None for r in rows(db2, "well = 'N2'")), "N2 was changed")
    reference2 = os.path.join(WORK, "decl2-reference.sqlite")
    make_field(reference2, wells)
    table_per_well(reference2, ["N1", "N3"], {"N1": 1.5, "N3": 2}.get)
    for w in ("N1", "N3"):
        check(rows(db2, "well = ?", (w,)) == rows(reference2, "well = ?", (w,)),
              "file: well %s differs from lkrva table's" % w)

    # With the user's filter: only its wells, each within it.
    db3 = os.path.join(WORK, "decl3.sqlite")
    make_field(db3, wells)
    reference3 = os.path.join(WORK, "decl3-reference.sqlite")
    shutil.copy(db3, reference3)
    code, out, err = field(["--connection", cs(db3), "--table", "survey", "--each", "well",
                            "--filter", "well <> 'N2' and JS > 300", "--declination", "0.5",
                            "--state", state])
    check(code == 0, "filter: exit %d: %s" % (code, err))
    check("N2" not in out and "2 wells computed" in out, "filter: " + out)
    for w in ("N1", "N3"):
        r = subprocess.run([LKRVA, "table", "--connection", cs(reference3), "--table", "survey",
                            "--filter", "(well <> 'N2' and JS > 300) and (well = '%s')" % w,
                            "--declination", "0.5", "--quiet"], capture_output=True)
        check(r.returncode == 0, "lkrva table: " + r.stderr.decode())
    check(rows(db3) == rows(reference3), "filter: the field differs from lkrva table's")

    # No declination at all: a usage error, nothing computed.
    code, out, err = field(["--connection", cs(db2), "--table", "survey", "--each", "well",
                            "--state", state])
    check(code == 2 and "--declination" in err, "none: exit %d: %s" % (code, err))


def well_states(path, wells):
    """Each well 'complete', 'untouched' or 'mixed'."""
    states = {}
    for w in wells:
        r = rows(path, "well = ?", (w,))
        done = sum(1 for x in r if x[6] is not None)
        states[w] = "complete" if done == len(r) else "untouched" if done == 0 else "mixed"
    return states


def state_lines(path):
    try:
        with open(path) as f:
            return f.read().count("\n") - 1
    except FileNotFoundError:
        return 0


def case_resume():
    db = os.path.join(WORK, "resume.sqlite")
    subprocess.run(["/usr/bin/python3", GENERATE, "--wells", "40", "--sqlite", db], check=True,
                   capture_output=True)
    # A last well long enough (a few seconds) for a worker to be killed in
    # the middle of its run.
    con = sqlite3.connect(db)
    first = con.execute("SELECT max(ID) FROM survey").fetchone()[0] + 1
    con.executemany("INSERT INTO survey (ID, well, declination, JS, JXJ, FWJ) "
                    "VALUES (?, 'Z-long', 1.25, ?, ?, ?)",
                    ((first + i, (i + 1) * 0.5, 10 + (i % 100) / 10, (i // 1000) % 360)
                     for i in range(BIG_WELL)))
    con.commit()
    con.close()
    wells = [r[0] for r in sqlite3.connect(db).execute("SELECT DISTINCT well FROM survey")]
    reference = os.path.join(WORK, "resume-reference.sqlite")
    shutil.copy(db, reference)
    args = ["--connection", cs(db), "--table", "survey", "--each", "well",
            "--declination-column", "declination", "--state", os.path.join(WORK, "state")]
    ref_args = list(args)
    ref_args[1] = cs(reference)
    ref_args[-1] = os.path.join(WORK, "reference-state")
    code, out, err = field(ref_args)
    check(code == 0, "reference run: exit %d: %s" % (code, err))

    # The tool killed: its workers go with it.
    p = subprocess.Popen([LKRVA, "field"] + args, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    state = os.path.join(WORK, "state")
    deadline = time.time() + 120
    while state_lines(state) < 3 and time.time() < deadline and p.poll() is None:
        time.sleep(0.02)
    p.send_signal(signal.SIGKILL)
    p.wait()
    time.sleep(0.5)  # the workers' deaths
    states = well_states(db, wells)
    check("mixed" not in states.values(), "after SIGKILL of the tool: %s" % states)
    done = [w for w, s in states.items() if s == "complete"]
    check(3 <= len(done) < len(wells), "after SIGKILL: %d wells complete" % len(done))

    # A worker killed: only its well fails, untouched, and the run goes on.
    p = subprocess.Popen([LKRVA, "field"] + args + ["--resume", "--summary",
                                                    os.path.join(WORK, "s.csv")],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    # Once every other well is recorded, Z-long runs.
    while state_lines(state) < len(wells) - 1 and time.time() < deadline and p.poll() is None:
        time.sleep(0.02)
    time.sleep(0.3)
    children = open("/proc/%d/task/%d/children" % (p.pid, p.pid)).read().split()
    check(len(children) == 1, "one worker on SQLite, found %s" % children)
    os.kill(int(children[0]), signal.SIGKILL)
    out, err = p.communicate(timeout=300)
    check(p.returncode == 1, "worker killed: exit %d: %s" % (p.returncode, err.decode()))
    s = summary(os.path.join(WORK, "s.csv"))
    killed = [w for w, r in s.items() if r["status"] == "failed"]
    check(killed == ["Z-long"] and "killed by signal 9" in s["Z-long"]["cause"],
          "worker killed: failures %s" % [s[w] for w in killed])
    states = well_states(db, wells)
    check(states[killed[0]] == "untouched" and
          all(v == "complete" for w, v in states.items() if w != killed[0]),
          "after a worker's death: %s" % states)

    code, out, err = field(args + ["--resume"])
    check(code == 0, "rerun: exit %d: %s" % (code, err))
    check("%d of %d wells are done already" % (len(wells) - 1, len(wells)) in err,
          "rerun said: " + err)
    check(rows(db) == rows(reference), "the resumed field differs from an uninterrupted run")


def psql(port, sql, stdin=None):
    r = subprocess.run(["psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", "127.0.0.1", "-p",
                        port, "-U", "postgres", "-d", "postgres", "-c", sql],
                       input=stdin, capture_output=True, timeout=120)
    check(r.returncode == 0, "psql: " + r.stderr.decode())
    return r.stdout.decode()


def case_postgres():
    pg_state, odbc_dir = sys.argv[4], sys.argv[5]
    try:
        port = open(os.path.join(pg_state, "port")).read().strip()
    except FileNotFoundError:
        if os.environ.get("CI") == "true":
            fail("CI=true but no PostgreSQL cluster was started")
        print("SKIPPED: no PostgreSQL cluster (see tests/data/pg-cluster.sh)")
        sys.exit(77)
    os.environ["ODBCSYSINI"] = odbc_dir
    os.environ["ODBCINI"] = os.path.join(odbc_dir, "odbc.ini")
    copy = os.path.join(WORK, "field.copy")
    db = os.path.join(WORK, "pg-reference.sqlite")
    for target in (["--copy", copy], ["--sqlite", db]):
        subprocess.run(["/usr/bin/python3", GENERATE, "--wells", "6"] + target, check=True,
                       capture_output=True)
    schema = subprocess.run(["/usr/bin/python3", GENERATE, "--schema"], check=True,
                            capture_output=True).stdout.decode()
    psql(port, "DROP TABLE IF EXISTS survey; " + schema)
    with open(copy, "rb") as f:
        psql(port, "\\copy survey FROM STDIN", stdin=f.read())
    pg = ("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" + port +
          ";Database=postgres;Uid=postgres;Pwd=;")
    # One well refuses its results.
    psql(port, "CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
               "RAISE EXCEPTION 'value out of range'; END $$; "
               "CREATE TRIGGER refuse BEFORE UPDATE ON survey FOR EACH ROW "
               "WHEN (new.well = 'W-00004' AND new.JS > 500) EXECUTE FUNCTION refuse()")
    code, out, err = field(["--connection", pg, "--table", "survey", "--each", "well",
                            "--declination-column", "declination", "--jobs", "2",
                            "--state", os.path.join(WORK, "state"),
                            "--summary", os.path.join(WORK, "s.csv")])
    check(code == 1, "exit %d: %s" % (code, err))
    s = summary(os.path.join(WORK, "s.csv"))
    check(s["W-00004"]["status"] == "failed" and "value out of range" in s["W-00004"]["cause"],
          "W-00004: %s" % s["W-00004"])
    check(psql(port, "SELECT count(*) FROM survey WHERE well = 'W-00004' AND CZJS IS NOT NULL "
                     "OR (JXJ IS NULL OR FWJ IS NULL) AND well <> 'W-00004'").split()[2] == "0",
          "W-00004 was changed, or another well was not filled")
    code, out, err = field(["--connection", cs(db), "--table", "survey", "--each", "well",
                            "--declination-column", "declination",
                            "--state", os.path.join(WORK, "state-sqlite")])
    check(code == 0, "SQLite: exit %d: %s" % (code, err))
    got = psql(port, "COPY (SELECT ID, " + ", ".join(COLUMNS) + " FROM survey "
                     "WHERE well <> 'W-00004' ORDER BY ID) TO STDOUT")
    con = sqlite3.connect(db)
    want = con.execute("SELECT ID, " + ", ".join(COLUMNS) + " FROM survey "
                       "WHERE well <> 'W-00004' ORDER BY ID").fetchall()
    got_rows = [line.split("\t") for line in got.splitlines()]
    check(len(got_rows) == len(want), "PostgreSQL rows %d, SQLite %d" % (len(got_rows), len(want)))
    for g, w in zip(got_rows, want):
        for a, b in zip(g[1:], w[1:]):
            check(a != "\\N" and abs(float(a) - b) <= 1e-9 * max(1.0, abs(b)),
                  "record %s: PostgreSQL %s, SQLite %s" % (g[0], g, w))


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    os.chdir(WORK)
    {"failing_well": case_failing_well, "declinations": case_declinations,
     "resume": case_resume, "postgres": case_postgres}[CASE]()
    print("field case %s: as it should be" % CASE)


if __name__ == "__main__":
    main()
