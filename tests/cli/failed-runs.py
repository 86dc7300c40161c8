#!/usr/bin/python3
"""How `lkrva table` and `record` end, with the server's windows (--gui) and
without: every failed run exits 1, shows the server's message, then says
its cause and what it left in the table, and prints no results summary;
the declination given with --gui is the prompt's entry; a piped answer is
read.

  failed-runs.py LKRVA WORK_DIR

Without a display, --gui falls back to the server's own terminal prompt on
/dev/tty, so each --gui case runs in a pseudo-terminal of its own and
presses Enter at the prompt: the entry offered is the answer.
"""
import os
import pty
import select
import sqlite3
import subprocess
import sys

COLUMNS = ("JS", "JXJ", "FWJ", "CZJS", "X", "Y", "BHFW", "BHJ", "JYQL")
WRITE_BACK = "数据表中的数据填写不正确，计算的值超出实际的范围,请检查后重新计算。"


def make_survey(path, stations=150, missing=(20, 60, 130), refuse_at=None):
    """`stations` records at depths 10, 20, ...; the records numbered in
    `missing` lack their inclination; record `refuse_at` refuses results."""
    if os.path.exists(path):
        os.remove(path)
    db = sqlite3.connect(path)
    db.execute("CREATE TABLE survey (ID INTEGER PRIMARY KEY, "
               + ", ".join(c + " DOUBLE PRECISION" for c in COLUMNS) + ")")
    db.execute("CREATE INDEX survey_JS_idx ON survey (JS)")
    for i in range(1, stations + 1):
        db.execute("INSERT INTO survey (ID, JS, JXJ, FWJ) VALUES (?, ?, ?, ?)",
                   (i, i * 10.0, None if i in missing else 5 + i % 7, (i * 3) % 360))
    if refuse_at is not None:
        db.execute("CREATE TRIGGER refuse BEFORE UPDATE OF CZJS ON survey WHEN new.JS = %d "
                   "BEGIN SELECT raise(abort, 'value out of range'); END" % (refuse_at * 10))
    db.commit()
    db.close()


def with_results(path):
    db = sqlite3.connect(path)
    n = db.execute("SELECT COUNT(*) FROM survey WHERE CZJS IS NOT NULL").fetchone()[0]
    db.close()
    return n


def table_rows(path):
    db = sqlite3.connect(path)
    rows = db.execute("SELECT * FROM survey ORDER BY ID").fetchall()
    db.close()
    return rows


def environment():
    env = dict(os.environ)
    env.pop("DISPLAY", None)  # --gui: the server's terminal prompt, not a window
    return env


def run_plain(args, stdin_text=None):
    """(exit code, stdout, stderr, what the terminal showed)."""
    r = subprocess.run(args, input=(stdin_text or "").encode(), capture_output=True,
                       env=environment(), timeout=120)
    return r.returncode, r.stdout.decode(), r.stderr.decode(), ""


def run_in_terminal(args, out_path, err_path, keys=b"\r"):
    """Runs `args` with a pseudo-terminal as its terminal and standard input,
    standard output and error into files; types `keys` once the prompt
    shows its entry in brackets."""
    pid, master = pty.fork()
    if pid == 0:
        try:
            out = os.open(out_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
            err = os.open(err_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
            os.dup2(out, 1)
            os.dup2(err, 2)
            os.execve(args[0], args, environment())
        finally:
            os._exit(127)  # the tool could not be started
    screen = b""
    typed = False
    while True:
        ready, _, _ = select.select([master], [], [], 120)
        if not ready:
            os.kill(pid, 9)
            break
        try:
            data = os.read(master, 4096)
        except OSError:  # the child is gone
            break
        if not data:
            break
        screen += data
        if not typed and b"] " in screen:
            os.write(master, keys)
            typed = True
    os.close(master)
    _, status = os.waitpid(pid, 0)
    code = os.waitstatus_to_exitcode(status)
    with open(out_path, encoding="utf-8") as f:
        out = f.read()
    with open(err_path, encoding="utf-8") as f:
        err = f.read()
    return code, out, err, screen.decode("utf-8", "replace")


def main():
    lkrva, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    os.environ["LKRVA_REGISTRY"] = os.path.join(work, "no-registry.reg")
    failures = []
    cases = 0

    def run(gui, args, stdin_text=None):
        if gui:
            return run_in_terminal([lkrva] + args + ["--gui"], os.path.join(work, "out.txt"),
                                   os.path.join(work, "err.txt"))
        return run_plain([lkrva] + args, stdin_text)

    def expect(name, ok, detail):
        if not ok:
            failures.append("%s: %s" % (name, detail))

    # Failed runs, each with and without --gui.
    failed = [
        # name, command, survey maker, text in stderr (in order), records left with results
        ("table, misspelt table", "table", ["--table", "survy"], {},
         ["警告: 数据初始化失败！", "cause: SQLite: cannot prepare", "no such table: survy",
          "\nno record was changed\n"], 0),
        ("table, misspelt depth column", "table", ["--table", "survey", "--columns", "JS=JSS"], {},
         ["警告: 数据初始化失败！", "cause: ", "no such column: JSS", "\nno record was changed\n"], 0),
        ("table, empty table", "table", ["--table", "survey"], {"stations": 0},
         ["错误: 数据初始化失败！", "cause: the table survey has no record\n",
          "no record was changed\n"], 0),
        ("table, write-back refused at record 112 of 150", "table", ["--table", "survey"],
         {"refuse_at": 112},
         ["警告: " + WRITE_BACK, "cause: ", "value out of range",
          "\nrecords 1–111 of 150 hold new results; the rest keep their old results; "
          "the readings of 3 records were filled\n"], 111),
        ("record, no station at that depth", "record", ["--table", "survey", "--depth", "15"], {},
         ["提示: 未找到该井深的测点！", "lkrva: no results for depth 15\n",
          "cause: no station has the depth 15 exactly (of the 150 stations read)\n",
          "the readings of 3 records were filled; nothing else was changed\n"], 0),
        ("record, misspelt table", "record", ["--table", "survy", "--depth", "10"], {},
         ["警告: 数据初始化失败！", "cause: ", "no such table: survy",
          "\nno record was changed\n"], 0),
    ]
    for gui in (False, True):
        for name, command, args, survey, said, left in failed:
            cases += 1
            label = "%s%s" % (name, " --gui" if gui else "")
            db = os.path.join(work, "failed.sqlite")
            make_survey(db, **survey)
            code, out, err, _ = run(gui, [command, "--connection", "Provider=SQLite;Data Source=" + db,
                                          "--declination", "0", "--quiet"] + args)
            expect(label, code == 1, "exit code %d" % code)
            expect(label, out == "", "printed results: %r" % out)
            at = 0
            for text in said:
                found = err.find(text, at)
                expect(label, found >= 0, "%r missing after position %d of %r" % (text, at, err))
                at = found + len(text) if found >= 0 else at
            if command == "table":
                expect(label, with_results(db) == left,
                       "%d records hold results, not %d" % (with_results(db), left))

    # --gui --declination 7: the prompt offers 7 and Enter takes it, so the
    # table is the one --declination 7 makes.
    cases += 1
    reference = os.path.join(work, "declination-7.sqlite")
    gui_db = os.path.join(work, "gui-7.sqlite")
    make_survey(reference)
    make_survey(gui_db)
    code, _, err, _ = run(False, ["table", "--connection", "Provider=SQLite;Data Source=" + reference,
                                  "--table", "survey", "--declination", "7", "--quiet"])
    expect("--declination 7", code == 0, "exit code %d: %s" % (code, err))
    code, out, err, screen = run(True, ["table", "--connection",
                                        "Provider=SQLite;Data Source=" + gui_db, "--table",
                                        "survey", "--declination", "7", "--quiet"])
    expect("--gui --declination 7", code == 0, "exit code %d: %s" % (code, err))
    expect("--gui --declination 7", "请输入磁偏角： [7] " in screen, "prompt: %r" % screen)
    expect("--gui --declination 7", out.startswith("computed 150 stations"), "summary: %r" % out)
    expect("--gui --declination 7", table_rows(gui_db) == table_rows(reference),
           "the table differs from that of --declination 7")

    # A piped answer: its first line is the declination.
    cases += 1
    piped_db = os.path.join(work, "piped-7.sqlite")
    make_survey(piped_db)
    code, out, err, _ = run(False, ["table", "--connection", "Provider=SQLite;Data Source=" + piped_db,
                                    "--table", "survey", "--quiet"], stdin_text="7\nnot read\n")
    expect("piped 7", code == 0, "exit code %d: %s" % (code, err))
    expect("piped 7", table_rows(piped_db) == table_rows(reference),
           "the table differs from that of --declination 7")
    # Empty input: no answer, nothing computed.
    cases += 1
    code, out, err, _ = run(False, ["table", "--connection", "Provider=SQLite;Data Source=" + piped_db,
                                    "--table", "survey", "--quiet"], stdin_text="")
    expect("empty input", code == 1 and "no declination confirmed" in err,
           "exit code %d: %r" % (code, err))

    for f in failures:
        print(f)
    if failures:
        sys.exit(1)
    print("all %d cases end as they should" % cases)


if __name__ == "__main__":
    main()
