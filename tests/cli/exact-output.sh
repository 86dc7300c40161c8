#!/bin/sh
# `--exact` writes every number so that it reads back to the same double:
# compute's exact output, read again by compute, gives itself again and
# the same 15-digit output as the survey it came from; a table computed and
# exported with --exact holds the curvature (stored as a double) bit for bit
# as compute gives it.
# Usage: exact-output.sh LKRVA SURVEY.csv WORKDIR
set -eu
lkrva=$1
survey=$2
work=$3
rm -rf "$work"
mkdir -p "$work"

"$lkrva" compute "$survey" --declination -2.5 --exact > "$work/exact.csv"
"$lkrva" compute "$work/exact.csv" --declination -2.5 --exact > "$work/exact-again.csv"
if ! cmp -s "$work/exact.csv" "$work/exact-again.csv"; then
  diff "$work/exact.csv" "$work/exact-again.csv" | head -10
  echo "the exact output does not read back as itself" >&2
  exit 1
fi

"$lkrva" compute "$survey" --declination -2.5 > "$work/fifteen.csv"
"$lkrva" compute "$work/exact.csv" --declination -2.5 > "$work/fifteen-again.csv"
if ! cmp -s "$work/fifteen.csv" "$work/fifteen-again.csv"; then
  echo "the exact output read back gives other numbers" >&2
  exit 1
fi
if cmp -s "$work/fifteen.csv" "$work/exact.csv"; then
  echo "--exact wrote the 15-digit form" >&2
  exit 1
fi

db="$work/survey.sqlite"
: > "$db"
cs="Provider=SQLite;Data Source=$db"
"$lkrva" import "$survey" --connection "$cs" --table survey --create > /dev/null
"$lkrva" table --connection "$cs" --table survey --declination -2.5 --quiet > /dev/null
"$lkrva" export --connection "$cs" --table survey --exact --out "$work/table.csv" > /dev/null
cut -d, -f9 "$work/exact.csv" > "$work/compute-jyql"
cut -d, -f9 "$work/table.csv" > "$work/table-jyql"
if ! cmp -s "$work/compute-jyql" "$work/table-jyql"; then
  diff "$work/compute-jyql" "$work/table-jyql" | head -10
  echo "the table's curvature differs from compute's" >&2
  exit 1
fi
echo "exact output reads back bit for bit"
