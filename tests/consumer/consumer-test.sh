#!/bin/sh
# An installed LKRVA as its users meet it: `cmake --install` of a build into
# a throwaway prefix; a C host and a C++ host built against that prefix
# through find_package(LKRVA) and through pkg-config; each run on an SQLite
# survey made by the installed tool, whose table must then hold exactly
# what `lkrva compute -` writes for the same survey read from standard input.
# The installed tool also answers --version and has its manual page and
# bash completion.
# Usage: consumer-test.sh BUILD_DIR SURVEY.csv WORK_DIR
set -eu
build=$1
survey=$2
work=$3
here=$(cd "$(dirname "$0")/hosts" && pwd)
rm -rf "$work"
mkdir -p "$work"
prefix="$work/prefix"

cmake --install "$build" --prefix "$prefix" >"$work/install.log"
lkrva="$prefix/bin/lkrva"
libdir=$(dirname "$(find "$prefix" -name liblkrva.so | head -n 1)")

fail() {
  echo "consumer: $*" >&2
  exit 1
}

for file in "$prefix/include/lkrva/lkrva.h" "$libdir/liblkrva_host.so" \
  "$libdir/cmake/LKRVA/LKRVAConfig.cmake" "$libdir/pkgconfig/lkrva.pc" \
  "$prefix/share/man/man1/lkrva.1" "$prefix/share/bash-completion/completions/lkrva"; do
  [ -f "$file" ] || fail "not installed: $file"
done
"$lkrva" --version | grep -qx "lkrva [0-9.]*" || fail "lkrva --version: $("$lkrva" --version)"

# Through find_package: the consumer project beside this script.
cmake -S "$here" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release \
  >"$work/cmake-build.log" 2>&1 || { cat "$work/cmake-build.log"; fail "configuring with find_package failed"; }
cmake --build "$work/cmake-build" >>"$work/cmake-build.log" 2>&1 ||
  { cat "$work/cmake-build.log"; fail "building with find_package failed"; }

# Through pkg-config, with the compilers' own defaults.
export PKG_CONFIG_PATH="$libdir/pkgconfig"
flags=$(pkg-config --cflags --libs lkrva)
rpath="-Wl,-rpath,$(pkg-config --variable=libdir lkrva)"
# shellcheck disable=SC2086
${CC:-cc} -std=c11 -Wall -Wextra -Werror "$here/host.c" $flags "$rpath" -o "$work/pc_host_c"
# shellcheck disable=SC2086
${CXX:-c++} -std=c++20 -Wall -Wextra -Werror "$here/host.cpp" $flags "$rpath" -o "$work/pc_host_cpp"

"$lkrva" compute - --declination -2.5 <"$survey" >"$work/compute.csv"
deepest=$(tail -n 1 "$work/compute.csv")
depth=${deepest%%,*}
rows=$(($(wc -l <"$survey") - 1))

first=""
for host in cmake-build/host_c cmake-build/host_cpp pc_host_c pc_host_cpp; do
  name=$(echo "$host" | tr / -)
  db="$work/$name.sqlite"
  : >"$db"
  "$lkrva" import "$survey" --connection "Provider=SQLite;Data Source=$db" --table survey --create \
    >/dev/null
  "$work/$host" "$db" survey "$depth" >"$work/$name.out" || fail "$host failed"
  grep -q "^table: $rows records, $rows with results" "$work/$name.out" ||
    fail "$host: $(cat "$work/$name.out")"
  "$lkrva" export --connection "Provider=SQLite;Data Source=$db" --table survey \
    --out "$work/$name.csv" >/dev/null
  cmp -s "$work/$name.csv" "$work/compute.csv" || {
    diff "$work/$name.csv" "$work/compute.csv" | head -n 10
    fail "$host: the table differs from lkrva compute"
  }
  if [ -z "$first" ]; then
    first=$name
  elif ! cmp -s "$work/$first.out" "$work/$name.out"; then
    fail "$host printed $(cat "$work/$name.out"), $first $(cat "$work/$first.out")"
  fi
done
cat "$work/$first.out"
echo "consumer: the C and C++ hosts, through find_package and pkg-config, agree with lkrva compute"
