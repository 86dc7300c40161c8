#!/bin/sh
# Checks the direction of every #include "folder/…" under src/: each folder
# may include only the folders listed for it below (itself always). The
# computation (numerics, trajectory) sees nothing around it; data access
# sees the computation, text and parameters, never the runs, the user
# interface or the server; the runs see data, computation and the UI seam;
# only the server assembles them all; the tool reaches the server through
# its published headers (include/lkrva) only. Run by CTest
# (build.include_directions). Usage: scripts/check-layers.sh [SRC_DIR]
set -eu
src=${1:-"$(dirname "$0")/../src"}

allowed() {
  case $1 in
    numerics) echo "" ;;
    trajectory) echo "numerics" ;;
    text | params) echo "" ;;
    csv) echo "text trajectory numerics" ;;
    plot) echo "text trajectory" ;;
    com) echo "lkrva" ;;
    data) echo "params text trajectory numerics" ;;
    runs) echo "data params text trajectory numerics ui lkrva" ;;
    ui) echo "lkrva numerics text ui_fltk ui_win32" ;;
    ui_fltk | ui_win32) echo "ui lkrva text" ;;
    registry) echo "com lkrva text" ;;
    typelib) echo "com registry lkrva" ;;
    server) echo "com data lkrva numerics params runs text trajectory typelib registry ui" ;;
    cli) echo "csv data lkrva numerics plot registry text trajectory ui params" ;;
    *) echo "?" ;;
  esac
}

status=0
for dir in "$src"/*/; do
  layer=$(basename "$dir")
  ok=$(allowed "$layer")
  if [ "$ok" = "?" ]; then
    echo "src/$layer: a folder with no place in the layering (scripts/check-layers.sh)" >&2
    status=1
    continue
  fi
  for file in "$dir"*; do
    [ -f "$file" ] || continue
    for used in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([a-z_0-9]*\)\/.*/\1/p' "$file" | sort -u); do
      [ "$used" = "$layer" ] && continue
      case " $ok " in
        *" $used "*) ;;
        *)
          echo "src/$layer/$(basename "$file") includes $used/: $layer may use only: ${ok:-nothing}" >&2
          status=1
          ;;
      esac
    done
  done
done
[ $status -eq 0 ] && echo "include directions: every layer uses only the layers below it"
exit $status
