#!/bin/sh
# A contractor's minimum-curvature listing with full-precision vertical
# depths and dogleg severities per 100 ft (MD, Inc, Azi, TVD, DLS in its
# first five columns) against `lkrva compute --method mc --gtdjs 100`.
# Usage: mc-matches-listing.sh LKRVA LISTING.csv
set -eu
"$1" compute "$2" --method mc --gtdjs 100 | awk -F, '
  NR == FNR { if (FNR > 1) { tvd[FNR] = $4; dls[FNR] = $5 } next }
  FNR > 1 {
    d = $4 - tvd[FNR]; if (d < 0) d = -d; if (d > t) t = d
    if (FNR > 2) { d = $9 - dls[FNR]; if (d < 0) d = -d; if (d > s) s = d }
  }
  END {
    printf "largest differences: TVD %.3g, DLS %.3g\n", t, s
    if (t < 1e-9 && s < 1e-9) print "minimum curvature matches the listing"
  }' "$2" -
