#!/bin/sh
# Builds LKRVA and runs every test: the release build, the Windows DLLs
# cross-compiled and tested under Wine (the COM host, then the Win32 windows
# on Xvfb), then the whole suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the fuzz targets
# for 30 s each (scripts/fuzz.sh), then the formatting check. The release
# build includes the Python package (its pytest suites and a pip install
# into a fresh virtual environment run with the release tests).
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh

cmake --preset release -DLKRVA_BUILD_PYTHON=ON
cmake --build --preset release
ctest --preset release

scripts/test-windows.sh

cmake --preset asan
cmake --build --preset asan
ctest --preset asan

scripts/fuzz.sh --seconds 30

scripts/check-format.sh
echo "All tests passed (release, Windows under Wine, asan, fuzzing) and the sources are formatted."
