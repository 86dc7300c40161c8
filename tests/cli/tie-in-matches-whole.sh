#!/bin/sh
# A survey cut at a station and continued from that station's results
# (--tie-in) gives the whole survey's numbers below it, bit for bit, by
# both methods; and `lkrva at` at the stations' depths gives the stations.
# Usage: tie-in-matches-whole.sh LKRVA SURVEY.csv WORKDIR
set -eu
lkrva=$1
survey=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
for method in rc mc; do
  "$lkrva" compute "$survey" --method "$method" --declination -2.5 --exact > "$work/whole.csv"
  rows=$(($(wc -l < "$work/whole.csv") - 1))
  for cut in 1 7 $((rows / 2)) $((rows - 1)); do
    # The station at which the survey is cut: JS,JXJ,FWJ,CZJS,X,Y,...
    station=$(sed -n "$((cut + 1))p" "$work/whole.csv")
    tie=$(echo "$station" | awk -F, '{ printf "%s,%s,%s,%s,%s,%s", $1, $4, $5, $6, $2, $3 }')
    { echo "JS,JXJ,FWJ"; tail -n +$((cut + 2)) "$work/whole.csv" | cut -d, -f1-3; } > "$work/lower.csv"
    "$lkrva" compute "$work/lower.csv" --method "$method" --declination -2.5 --exact \
      --tie-in "$tie" > "$work/continued.csv"
    tail -n +$((cut + 2)) "$work/whole.csv" > "$work/expected.csv"
    tail -n +2 "$work/continued.csv" > "$work/got.csv"
    if ! cmp -s "$work/expected.csv" "$work/got.csv"; then
      diff "$work/expected.csv" "$work/got.csv" | head -6
      echo "$method: cut at station $cut, the continued survey differs" >&2
      exit 1
    fi
  done
  depths=$(tail -n +2 "$work/whole.csv" | cut -d, -f1 | paste -sd, -)
  # The azimuth column aside: at writes it back without the declination.
  tail -n +2 "$work/whole.csv" | cut -d, -f1,2,4- > "$work/stations.csv"
  "$lkrva" at "$survey" --method "$method" --declination -2.5 --exact --md "$depths" \
    | tail -n +2 | cut -d, -f1,2,4- > "$work/at.csv"
  if ! cmp -s "$work/stations.csv" "$work/at.csv"; then
    diff "$work/stations.csv" "$work/at.csv" | head -6
    echo "$method: at the stations' depths, at differs from compute" >&2
    exit 1
  fi
done
echo "tie-ins continue the whole survey bit for bit; at gives the stations"
