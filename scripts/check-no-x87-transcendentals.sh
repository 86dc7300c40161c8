#!/bin/sh
# Fails when a built module still holds an x87 transcendental instruction
# (FSIN, FCOS, FSINCOS, FPATAN, FPTAN): their results differ between
# processor makers, so none may compute the trajectory. The modules'
# sines, cosines and arctangents are the project's correctly rounded ones.
#
#   scripts/check-no-x87-transcendentals.sh [--objdump TOOL] MODULE...
set -eu
objdump=objdump
if [ "${1:-}" = "--objdump" ]; then
  objdump=$2
  shift 2
fi
status=0
for module in "$@"; do
  if [ ! -f "$module" ]; then
    echo "$module: no such file" >&2
    status=1
    continue
  fi
  found=$("$objdump" -d --no-show-raw-insn "$module" |
    grep -cE '[[:space:]](fsin|fcos|fsincos|fpatan|fptan)([[:space:]]|$)' || true)
  if [ "$found" -gt 0 ]; then
    echo "$module: $found x87 transcendental instructions:" >&2
    "$objdump" -d --no-show-raw-insn "$module" |
      grep -E '[[:space:]](fsin|fcos|fsincos|fpatan|fptan)([[:space:]]|$)' | head -5 >&2
    status=1
  else
    echo "$module: no x87 transcendental instruction"
  fi
done
exit $status
