#!/bin/bash
# `lkrva field` on a synthetic field (bench/field-generate.py): wells of
# about 2,000 stations each, 1 % of readings missing.
#  - PostgreSQL 15: a cluster of its own (initdb in a temporary folder,
#    fsync on, 127.0.0.1, a free port, pg_stat_statements loaded), the field
#    loaded with COPY, the (well, JS) index made; `lkrva field` with 1 and 2
#    workers on a freshly loaded table each time;
#  - SQLite: the same field in a file, one writer.
# For each run: wall time, stations/s, per-well cost, CPU of the tool and
# its workers (/usr/bin/time) and of the server (the postmaster's own and
# its reaped backends' CPU from /proc), the server's statement time
# (pg_stat_statements), WAL written and fsynced (pg_stat_wal) and the wait
# events of the active backends sampled every 0.1 s (pg_stat_activity).
#
# Usage: bench/field-bench.sh [WELLS...]       (default: 100 500)
#   BUILD=build-x   the build folder (default build); LKRVA=PATH the tool itself
#   JOBS="1 2"      worker counts on PostgreSQL
#   SQLITE=0        skip SQLite; PG=0 skip PostgreSQL
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${BUILD:-build}
lkrva=${LKRVA:-"$root/$build/bin/lkrva"}
jobs_list=${JOBS:-"1 2"}
wells_list=${*:-"100 500"}
pgbin=/usr/lib/postgresql/15/bin
tmp=$(mktemp -d /tmp/lkrva-field-bench.XXXXXX)
chmod 755 "$tmp"
pgdir=""
cleanup() {
  if [ -n "$pgdir" ]; then as_pg "$pgbin/pg_ctl" -D "$pgdir/data" -m fast -w stop >/dev/null 2>&1 || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT

# initdb and postgres refuse to run as root: then the cluster belongs to postgres.
as_pg() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

generate() { /usr/bin/python3 bench/field-generate.py "$@" 2>/dev/null; }

# CPU seconds (user + system) of process $1 and the children it reaped.
cpu_of() {
  awk -v hz="$(getconf CLK_TCK)" '{ print ($14 + $15 + $16 + $17) / hz }' "/proc/$1/stat"
}

report() {  # label wells stations wall tool_cpu [server_cpu statement_s wal_mb wal_syncs waits]
  awk -v label="$1" -v w="$2" -v n="$3" -v t="$4" -v c="$5" -v sc="${6:-}" -v st="${7:-}" \
      -v wal="${8:-}" -v sync="${9:-}" 'BEGIN {
    printf "%-18s %5d wells %9d stations  %7.1f s  %7.0f stations/s  %6.1f ms/well  tool CPU %6.1f s", \
      label, w, n, t, n / t, 1000 * t / w, c
    if (sc != "") printf "  server CPU %6.1f s  statements %6.1f s  WAL %6.0f MB, %d fsyncs", sc, st, wal, sync
    printf "\n" }'
  if [ -n "${10:-}" ]; then echo "    wait events (share of samples of active backends): ${10}"; fi
}

# time_field LOG ARGS...: runs lkrva field; prints "wall cpu".
time_field() {
  local log=$1; shift
  /usr/bin/time -f "%e %U %S" -o "$tmp/time" "$lkrva" field "$@" --quiet --state "$tmp/state" \
    > "$log" 2>&1 || { tail -5 "$log" >&2; echo "lkrva field failed" >&2; exit 1; }
  awk '{ print $1, $2 + $3 }' "$tmp/time"
}

if [ "${PG:-1}" != 0 ]; then
  pgdir="$tmp/pg"
  mkdir -p "$pgdir"
  [ "$(id -u)" -eq 0 ] && chown postgres "$pgdir"
  as_pg "$pgbin/initdb" -D "$pgdir/data" -U postgres --auth=trust -E UTF8 --no-locale >/dev/null
  for try in 1 2 3 4 5 6 7 8 9 10; do
    port=$(( 20000 + ($$ * 7 + try * 7919) % 40000 ))
    if as_pg "$pgbin/pg_ctl" -D "$pgdir/data" -l "$pgdir/server.log" -w -t 60 \
        -o "-p $port -k $pgdir -c listen_addresses=127.0.0.1 -c fsync=on \
            -c shared_preload_libraries=pg_stat_statements -c track_io_timing=on" \
        start >/dev/null 2>&1; then break; fi
    port=""
  done
  [ -n "$port" ] || { cat "$pgdir/server.log" >&2; exit 1; }
  postmaster=$(head -1 "$pgdir/data/postmaster.pid")
  psql_() { PGOPTIONS="-c client_min_messages=warning" psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$port" -U postgres -d postgres "$@"; }
  psql_ -c "CREATE EXTENSION pg_stat_statements" >/dev/null
  printf "[PostgreSQL Unicode]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so\n" > "$tmp/odbcinst.ini"
  : > "$tmp/odbc.ini"
  export ODBCSYSINI=$tmp ODBCINI=$tmp/odbc.ini
  pg="Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=$port;Database=postgres;Uid=postgres;Pwd=;"
fi

echo "lkrva field, $(nproc) cores; $(date -u +%Y-%m-%dT%H:%MZ)"
for wells in $wells_list; do
  if [ "${PG:-1}" != 0 ]; then
    generate --wells "$wells" --copy "$tmp/field.copy"
    for jobs in $jobs_list; do
      psql_ -c "DROP TABLE IF EXISTS survey" -c "$(generate --schema)" >/dev/null
      psql_ -c "\\copy survey FROM '$tmp/field.copy'" >/dev/null
      psql_ -c "ANALYZE survey" -c "CHECKPOINT" >/dev/null
      stations=$(psql_ -At -c "SELECT count(*) FROM survey")
      psql_ -c "SELECT pg_stat_statements_reset(), pg_stat_reset_shared('wal')" >/dev/null
      server0=$(cpu_of "$postmaster")
      # Wait events of the active backends, sampled while the run lasts.
      ( while :; do
          psql_ -At -c "SELECT coalesce(wait_event_type || ':' || wait_event, 'CPU') FROM pg_stat_activity
                        WHERE state = 'active' AND backend_type = 'client backend' AND pid <> pg_backend_pid()"
          sleep 0.1
        done > "$tmp/waits" 2>/dev/null ) &
      sampler=$!
      read -r wall cpu < <(time_field "$tmp/pg-$wells-$jobs.log" --connection "$pg" --table survey \
        --each well --declination-column declination --jobs "$jobs")
      kill "$sampler"; wait "$sampler" 2>/dev/null || true
      server=$(awk -v a="$(cpu_of "$postmaster")" -v b="$server0" 'BEGIN { print a - b }')
      read -r statements wal_mb syncs < <(psql_ -At -F ' ' -c "SELECT
          (SELECT sum(total_exec_time) / 1000 FROM pg_stat_statements),
          (SELECT wal_bytes / 1e6 FROM pg_stat_wal), (SELECT wal_sync FROM pg_stat_wal)")
      waits=$(sort "$tmp/waits" | uniq -c | sort -rn | head -5 |
              awk -v n="$(wc -l < "$tmp/waits")" '{ printf "%s%s %.0f%%", sep, $2, 100 * $1 / n; sep = ", " }')
      report "PostgreSQL -j $jobs" "$wells" "$stations" "$wall" "$cpu" "$server" "$statements" \
        "$wal_mb" "$syncs" "$waits"
      if [ "$jobs" = "$(echo $jobs_list | awk '{ print $NF }')" ]; then
        echo "    statements by server time:"
        psql_ -At -F ' | ' -c "SELECT round(total_exec_time::numeric / 1000, 1) || ' s', calls,
            left(regexp_replace(query, '\\s+', ' ', 'g'), 90) FROM pg_stat_statements
            ORDER BY total_exec_time DESC LIMIT 5" | sed 's/^/      /'
      fi
    done
  fi
  if [ "${SQLITE:-1}" != 0 ]; then
    generate --wells "$wells" --sqlite "$tmp/field.sqlite"
    stations=$(sqlite3 "$tmp/field.sqlite" "SELECT count(*) FROM survey")
    read -r wall cpu < <(time_field "$tmp/sqlite-$wells.log" \
      --connection "Provider=SQLite;Data Source=$tmp/field.sqlite" --table survey \
      --each well --declination-column declination)
    report "SQLite" "$wells" "$stations" "$wall" "$cpu"
    rm -f "$tmp/field.sqlite"
  fi
done
