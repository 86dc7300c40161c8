#!/bin/sh
# Installs the Debian packages that building, running and testing LKRVA need,
# when any of them is missing. Runs apt-get as root, through sudo otherwise.
#
#   scripts/install-deps.sh --main   what building the tool and the library
#                                    and running the main job need (demo.sh):
#                                    compiler, CMake, SQLite, Cairo, fmt,
#                                    CLI11, the unixODBC headers
#   scripts/install-deps.sh          all of that and what the tests need
#                                    (test.sh)
#
# The MinGW-w64 compilers (the POSIX-threads flavour, whose C++ library has
# std::mutex), mingw-w64-tools and Wine (wine, wine64) build and test the
# Windows DLL (scripts/test-windows.sh); Wine's odbc32 uses unixODBC and the
# SQLite ODBC driver listed below. The Win32 windows are tested under Wine on
# Xvfb, with WenQuanYi Micro Hei (fonts-wqy-microhei) as the Chinese face.
# The 32-bit DLL runs under 32-bit Wine (wine32:i386), whose odbc32 needs the
# i386 unixODBC library (libodbc2:i386) and SQLite ODBC driver
# (libsqliteodbc:i386): those come from Debian's i386 architecture, which is
# added first. A Wine prefix made before wine32 was installed does not start
# afterwards; the test scripts make fresh ones. python3-mpmath runs the
# trajectory's golden reference (tests/trajectory/golden/reference.py).
# clang-14 with libclang-rt-14-dev (libFuzzer and the sanitizers' runtimes)
# builds the fuzz targets (scripts/fuzz.sh).
set -eu

main_packages="g++ cmake make pkg-config libfmt-dev libcli11-dev libsqlite3-dev
  unixodbc-dev libcairo2-dev"
# The windowed user interface (FLTK), the test frameworks and every backend,
# tool and cross compiler the tests use; debhelper builds the Debian package.
test_packages="locales clang-format libfltk1.3-dev
  libgtest-dev libgmock-dev libbenchmark-dev libmpfr-dev
  sqlite3 python3 python3-mpmath clang-14 libclang-rt-14-dev
  unixodbc odbc-postgresql libsqliteodbc postgresql
  fonts-wqy-microhei xvfb xdotool x11-apps imagemagick time debhelper
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-tools wine wine64
  wine32:i386 libodbc2:i386 libsqliteodbc:i386"
case "${1:-}" in
  --main) packages=$main_packages ;;
  "") packages="$main_packages $test_packages" ;;
  *)
    echo "usage: install-deps.sh [--main]" >&2
    exit 2
    ;;
esac

# The Python package (python/): pybind11 and NumPy for the module, pytest for
# its tests, pip, wheel and venv for installing it as users do.
[ "${1:-}" = --main ] || packages="$packages pybind11-dev python3-dev python3-numpy
  python3-pytest python3-setuptools python3-wheel python3-pip python3-venv"

missing=""
for p in $packages; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  case "$status" in
    *"install ok installed"*) ;;
    *) missing="$missing $p" ;;
  esac
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then
  as_root=""
elif command -v sudo >/dev/null 2>&1; then
  as_root="sudo"
else
  echo "install-deps: these packages are missing and neither root nor sudo is available:$missing" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
case "$missing" in
  *:i386*)
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
      $as_root dpkg --add-architecture i386
    fi
    ;;
esac
$as_root apt-get update -qq
# shellcheck disable=SC2086
$as_root apt-get install -y -qq --no-install-recommends $missing
