#!/bin/bash
# `lkrva table` against bare loops, alternated in one run (candidate, then
# baseline, ROUNDS times; the median of each), reported as ratios of CPU
# time (user + system, process start included):
#  1. 100,000 SQLite stations, 1% and 10% of records missing a reading,
#     against bare_update (the bare SQLite C API reading the same rows in
#     depth order and updating six columns of each in one transaction);
#  2. one well of 2,000 stations in a table of 100 and of 500 such wells,
#     filtered (--filter "well = 17", index on (well, JS)), against the same
#     well in a table of its own: the per-well cost of a field;
#  3. peak memory (maximum resident set) of `lkrva table` at 1,000,000 and
#     SIZE stations (default 10,000,000; set SIZE=0 to skip), per station;
#  4. with PG=1, PostgreSQL 15 through psqlODBC, 100,000 stations, 1%
#     missing, fsync on: stations per second, against COPY into a temporary
#     table plus one UPDATE … FROM of the same six columns.
# Usage: bench/table-vs-bare.sh     (release build in build/; BUILD=dir)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${BUILD:-build}
rounds=${ROUNDS:-5}
size=${SIZE:-10000000}
lkrva="$root/$build/bin/lkrva"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"; [ -n "${pg_state:-}" ] && tests/data/pg-cluster.sh stop "$pg_state" >/dev/null 2>&1 || true' EXIT

# make_db N MISSING FILE: a survey table `survey` of N stations.
make_db() {
  "$build/bin/make_survey" "$1" --missing "$2" > "$tmp/s.csv"
  : > "$3"
  "$lkrva" import "$tmp/s.csv" --connection "Provider=SQLite;Data Source=$3" --table survey --create >/dev/null
}

# cpu DB CMD...: CPU seconds (user + system) of CMD on a fresh copy of DB
# at $tmp/run.sqlite, REPEAT times over (per run); the peak RSS in KB goes
# to $tmp/rss.
repeat=1
cpu() {
  local db=$1; shift
  cp "$db" "$tmp/run.sqlite"
  /usr/bin/time -f "%U %S %M" -o "$tmp/time" bash -c 'for _ in $(seq '"$repeat"'); do "$@" || exit 1; done' _ "$@" \
    > /dev/null 2>"$tmp/err" || { cat "$tmp/err" >&2; exit 1; }
  read -r u s m < "$tmp/time"
  echo "$m" > "$tmp/rss"
  awk -v u="$u" -v s="$s" -v r="$repeat" 'BEGIN { print (u + s) / r }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# alternate NAME DB_A CMD_A -- DB_B CMD_B: medians and their ratio A/B.
alternate() {
  local name=$1 db_a=$2 db_b; shift 2
  local a=() b=()
  while [ "$1" != -- ]; do a+=("$1"); shift; done
  shift; db_b=$1; shift; b=("$@")
  : > "$tmp/ta"; : > "$tmp/tb"
  for _ in $(seq "$rounds"); do
    cpu "$db_a" "${a[@]}" >> "$tmp/ta"
    cpu "$db_b" "${b[@]}" >> "$tmp/tb"
  done
  local ma mb
  ma=$(median < "$tmp/ta"); mb=$(median < "$tmp/tb")
  printf "%s: %.3f s against %.3f s CPU, %.2fx\n" "$name" "$ma" "$mb" "$(awk -v a="$ma" -v b="$mb" 'BEGIN { print a / b }')"
}

table=("$lkrva" table --connection "Provider=SQLite;Data Source=$tmp/run.sqlite" --table survey --declination -2.5 --quiet)

for m in 1 10; do
  make_db 100000 "$m" "$tmp/s$m.sqlite"
  alternate "1. 100,000 stations, $m% missing, lkrva table vs bare_update" \
    "$tmp/s$m.sqlite" "${table[@]}" -- "$tmp/s$m.sqlite" "$build/bin/bare_update" "$tmp/run.sqlite" survey
done

# A field of W copies of a 2,000-station well, told apart by `well`; each
# measurement runs the well 20 times over (the runs after the first fill
# nothing: the same for both sides).
repeat=20
make_db 2000 1 "$tmp/well.sqlite"
for w in 100 500; do
  cp "$tmp/well.sqlite" "$tmp/field$w.sqlite"
  sqlite3 "$tmp/field$w.sqlite" "
    create table field (ID integer primary key, well integer, JS double precision,
      JXJ double precision, FWJ double precision, CZJS double precision, X double precision,
      Y double precision, BHFW double precision, BHJ double precision, JYQL double precision);
    with recursive w(n) as (select 1 union all select n + 1 from w where n < $w)
    insert into field (well, JS, JXJ, FWJ) select n, JS, JXJ, FWJ from w, survey order by n, JS;
    create index field_well_js on field (well, JS);
    drop table survey; alter table field rename to survey;"
  alternate "2. one 2,000-station well of $w, filtered, vs the well alone" \
    "$tmp/field$w.sqlite" "${table[@]}" --filter "well = 17" -- "$tmp/well.sqlite" "${table[@]}"
done

repeat=1
if [ "$size" != 0 ]; then
  for n in 1000000 "$size"; do
    make_db "$n" 1 "$tmp/big.sqlite"
    cpu "$tmp/big.sqlite" "${table[@]}" > /dev/null
    eval "rss_$n=$(cat "$tmp/rss")"
  done
  r1=$(eval echo "\$rss_1000000"); r2=$(eval echo "\$rss_$size")
  printf "3. peak memory of lkrva table: %d MB at 1,000,000 and %d MB at %d stations (%.0f bytes a station between them)\n" \
    $((r1 / 1024)) $((r2 / 1024)) "$size" "$(awk -v a="$r2" -v b="$r1" -v n="$size" 'BEGIN { print (a - b) * 1024 / (n - 1000000) }')"
fi

if [ "${PG:-0}" = 1 ]; then
  pg_state="$tmp/pg"
  PG_FSYNC=on tests/data/pg-cluster.sh start "$pg_state"
  export ODBCSYSINI="$root/$build/tests/data/odbc"
  port=$(cat "$pg_state/port")
  cs="Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=$port;Database=postgres;Uid=postgres;Pwd=;"
  "$build/bin/make_survey" 100000 --missing 1 > "$tmp/s.csv"
  psql=(psql -h 127.0.0.1 -p "$port" -U postgres -d postgres -q -v ON_ERROR_STOP=1)
  "${psql[@]}" -c "show fsync" | grep -q on
  : > "$tmp/tl"; : > "$tmp/tc"
  for _ in $(seq "$rounds"); do
    "${psql[@]}" -c "drop table if exists survey"
    "$lkrva" import "$tmp/s.csv" --connection "$cs" --table survey --create >/dev/null
    start=$(date +%s.%N)
    "$lkrva" table --connection "$cs" --table survey --declination -2.5 --quiet >/dev/null
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { print b - a }' >> "$tmp/tl"
    # The baseline: the same six columns of every record from a file, in
    # one COPY and one UPDATE, on a table imported afresh like the run's
    # (the first update of freshly loaded rows costs more than later ones).
    "${psql[@]}" -At -c "select id, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5 from survey" | tr '|' ',' > "$tmp/r.csv"
    "${psql[@]}" -c "drop table survey"
    "$lkrva" import "$tmp/s.csv" --connection "$cs" --table survey --create >/dev/null
    start=$(date +%s.%N)
    "${psql[@]}" <<SQL
begin;
create temporary table r (id bigint, a float8, b float8, c float8, d float8, e float8, f float8) on commit drop;
\\copy r from '$tmp/r.csv' csv
update survey set CZJS = r.a, X = r.b, Y = r.c, BHFW = r.d, BHJ = r.e, JYQL = r.f from r where survey.id = r.id;
commit;
SQL
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { print b - a }' >> "$tmp/tc"
  done
  ml=$(median < "$tmp/tl"); mc=$(median < "$tmp/tc")
  printf "4. PostgreSQL, 100,000 stations, 1%% missing: lkrva table %.2f s (%.0f stations/s) against COPY + UPDATE %.2f s, %.2fx\n" \
    "$ml" "$(awk -v a="$ml" 'BEGIN { print 100000 / a }')" "$mc" "$(awk -v a="$ml" -v b="$mc" 'BEGIN { print a / b }')"
fi
