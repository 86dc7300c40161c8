#!/bin/sh
# Fuzzes the readers of outside input (tests/fuzz/) with libFuzzer under
# AddressSanitizer and UndefinedBehaviorSanitizer: builds the targets with
# clang-14 in their own build folder, then runs each for a bounded time from
# its seed corpus and the inputs that once broke it.
#
#   scripts/fuzz.sh [--seconds N] [--build-dir DIR] [TARGET...]
#
# N seconds per target (default 30); DIR defaults to build-fuzz; TARGET is
# any of filter connection_string number_text survey_csv reg_file typelib
# (default: all). Inputs the fuzzer finds new are kept in DIR/fuzz-corpus/
# for the next run. A target that breaks stops the script with exit 1,
# naming the input it kept: mend the fault, then copy the input into
# tests/fuzz/regressions/TARGET/ with a name that says what it broke, so the
# replay test fuzz.replay.TARGET guards it in every build.
set -eu
cd "$(dirname "$0")/.."

seconds=30
build="build-fuzz"
targets=""
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --build-dir) build="$2"; shift 2 ;;
    -h | --help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) targets="$targets $1"; shift ;;
  esac
done
[ -n "$targets" ] || targets="filter connection_string number_text survey_csv reg_file typelib"
case "$seconds" in
  '' | *[!0-9]*) echo "fuzz.sh: --seconds takes a whole number, not \"$seconds\"" >&2; exit 2 ;;
esac

for t in $targets; do
  if [ ! -d "tests/fuzz/corpus/$t" ]; then
    echo "fuzz.sh: no target $t (tests/fuzz/corpus/$t is missing)" >&2
    exit 2
  fi
done

scripts/install-deps.sh

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DLKRVA_FUZZ=ON -DLKRVA_WERROR=ON >/dev/null
build_targets=""
for t in $targets; do build_targets="$build_targets fuzz_$t"; done
# shellcheck disable=SC2086
cmake --build "$build" -j2 --target $build_targets

for t in $targets; do
  work="$build/fuzz-corpus/$t"
  artifacts="$build/fuzz-artifacts/$t"
  log="$build/fuzz-$t.log"
  rm -rf "$artifacts"
  mkdir -p "$work" "$artifacts"
  dict=""
  [ -f "tests/fuzz/$t.dict" ] && dict="-dict=tests/fuzz/$t.dict"
  echo "fuzz.sh: $t for $seconds s"
  # The first folder receives the new inputs; the others are only read.
  # shellcheck disable=SC2086
  if ! "$build/bin/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" $dict \
    "$work" "tests/fuzz/corpus/$t" "tests/fuzz/regressions/$t" >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "fuzz.sh: $t broke (log $log); the input that broke it is in $artifacts/:" >&2
    find "$artifacts" -type f >&2
    exit 1
  fi
  runs=$(awk '/^stat::number_of_executed_units:/ { print $2 }' "$log")
  echo "fuzz.sh: $t: ${runs:-?} inputs, none broke it"
done
echo "fuzz.sh: every target ran $seconds s without breaking"
