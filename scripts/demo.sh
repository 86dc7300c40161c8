#!/bin/sh
# Builds LKRVA (the release preset, without the tests and benchmarks, so it
# needs only the main job's packages: scripts/install-deps.sh --main) and
# runs the main job on the bundled demo survey: a real well imported into
# SQLite, computed, printed and plotted in ./lkrva-demo. Says how long the
# set-up and the build took.
set -eu
cd "$(dirname "$0")/.."
start=$(date +%s)
scripts/install-deps.sh --main
installed=$(date +%s)
cmake --preset release -DLKRVA_BUILD_TESTS=OFF -DLKRVA_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build --preset release
built=$(date +%s)
echo "set-up $((installed - start)) s, build $((built - installed)) s"
exec build/bin/lkrva demo
