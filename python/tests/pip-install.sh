#!/bin/sh
# Installs the package as a user does, `pip install --no-build-isolation` from
# the source tree into a fresh virtual environment that sees Debian's
# packages, then runs the package's tests against the installed copy.
# The module is brought up to date in BUILD (LKRVA_CMAKE_BUILD_DIR, see
# setup.py) instead of a second build of the library.
# Usage: pip-install.sh SOURCE BUILD
set -eu
source=$1
build=$2
venv=$(mktemp -d)
trap 'rm -rf "$venv"' EXIT
unset PYTHONPATH
/usr/bin/python3 -m venv --system-site-packages "$venv"
LKRVA_CMAKE_BUILD_DIR=$build "$venv/bin/python" -m pip install --quiet --no-build-isolation \
  --no-index --disable-pip-version-check "$source"
cd "$source/python/tests"
"$venv/bin/python" -c 'import lkrva, sys; assert lkrva.__file__.startswith(sys.prefix), lkrva.__file__'
"$venv/bin/python" -m pytest -q -p no:cacheprovider .
