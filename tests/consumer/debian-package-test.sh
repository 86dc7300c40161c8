#!/bin/sh
# The Debian package as a user gets it: debian/ packages a built tree
# (LKRVA_PREBUILT, so no second build), the .deb is unpacked with dpkg -x
# into a throwaway root, and the tool from there runs the demo, finding its
# libraries inside that root. The package holds the tool, the libraries,
# the headers, the CMake package, the pkg-config file, the manual page and
# the completion, and depends on the system libraries the tool uses.
# Usage: debian-package-test.sh SOURCE_DIR BUILD_DIR WORK_DIR
# Exits 77 (skipped) without dpkg-buildpackage or debhelper, unless CI is set.
set -eu
source=$1
build=$(cd "$2" && pwd)
work=$3

if ! command -v dpkg-buildpackage >/dev/null 2>&1 || ! command -v dh >/dev/null 2>&1; then
  if [ -n "${CI:-}" ]; then
    echo "debian package: dpkg-buildpackage or debhelper is not installed (CI is set)" >&2
    exit 1
  fi
  echo "debian package: skipped, dpkg-dev or debhelper is not installed"
  exit 77
fi

fail() {
  echo "debian package: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work/src"
cp -R "$source/debian" "$work/src/"
# -d: a prebuilt tree needs none of the build dependencies.
(cd "$work/src" && LKRVA_PREBUILT="$build" dpkg-buildpackage -b -us -uc -d) >"$work/build.log" 2>&1 ||
  { tail -n 30 "$work/build.log"; fail "dpkg-buildpackage failed"; }
deb=$(ls "$work"/lkrva_*.deb)
dpkg-deb -f "$deb" Depends | grep -q libsqlite3 || fail "Depends lacks libsqlite3: $(dpkg-deb -f "$deb" Depends)"

root="$work/root"
dpkg -x "$deb" "$root"
# dh_installman compresses the manual page.
for file in usr/bin/lkrva usr/include/lkrva/lkrva.h usr/share/man/man1/lkrva.1.gz \
  usr/share/bash-completion/completions/lkrva; do
  [ -f "$root/$file" ] || fail "the package lacks /$file"
done
for file in liblkrva.so liblkrva_host.so lkrva.pc LKRVAConfig.cmake; do
  [ -n "$(find "$root/usr/lib" -name "$file")" ] || fail "the package lacks $file under /usr/lib"
done

# The tool links liblkrva_host.so from the package, not from a build tree.
ldd "$root/usr/bin/lkrva" | grep -q "liblkrva_host.so => $root/usr/bin/../lib/" ||
  fail "the unpacked tool does not find its own liblkrva_host.so: $(ldd "$root/usr/bin/lkrva" | grep lkrva)"
"$root/usr/bin/lkrva" --version
"$root/usr/bin/lkrva" demo --quiet --dir "$work/demo" >"$work/demo.log" 2>&1 ||
  { cat "$work/demo.log"; fail "lkrva demo from the unpacked package failed"; }
grep -q "Everything is in" "$work/demo.log" || { cat "$work/demo.log"; fail "the demo said nothing of its files"; }
echo "debian package: $(basename "$deb") installs the tool, which runs the demo"
