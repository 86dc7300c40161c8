#!/bin/sh
# The Windows build: cross-compiles LKRVA.dll, its test host and the Win32
# user interface's test program with MinGW-w64 for 64-bit (build-win64/)
# and 32-bit Windows (build-win32/), checks what the DLLs export and import,
# then runs both builds under Wine in four phases, one after the other, each
# in a fresh prefix of its own:
#   1. no display, 64-bit: tests/windows/run-wine-tests.sh, the COM host
#      against the Linux build's results, so build/bin/lkrva must exist
#      (scripts/test.sh builds it first);
#   2. no display, 32-bit: the same in a 32-bit prefix (WINEARCH=win32);
#   3. display, 64-bit: tests/windows/ui/run-ui-tests.sh, the dialog,
#      message boxes and progress window on an Xvfb display of its own;
#   4. display, 32-bit: the same program of the 32-bit build.
# Between the phases the prefix's wineserver is stopped.
#
# LKRVA_WIN64_DIR and LKRVA_WIN32_DIR name other build folders than
# build-win64 and build-win32, LKRVA_LINUX_LKRVA another Linux tool than
# build/bin/lkrva (relative paths are taken from the tree's root).
#
# Exit status 0 when everything passed. Outside CI a missing MinGW-w64, Wine
# or Xvfb skips what needs it (said so on the way); with CI set it fails.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
win64=${LKRVA_WIN64_DIR:-build-win64}
win32=${LKRVA_WIN32_DIR:-build-win32}
lkrva=${LKRVA_LINUX_LKRVA:-build/bin/lkrva}
absolute() { case $1 in /*) echo "$1" ;; *) echo "$root/$1" ;; esac; }
win64=$(absolute "$win64")
win32=$(absolute "$win32")
lkrva=$(absolute "$lkrva")

# build DIR TOOLCHAIN [TARGET...]
build() {
  dir=$1
  toolchain=$2
  shift 2
  cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE="cmake/toolchains/$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DLKRVA_WERROR=ON
  if [ $# -gt 0 ]; then
    cmake --build "$dir" -j2 --target "$@"
  else
    cmake --build "$dir" -j2
  fi
}

# The DLL exports its four functions at their ordinals (and the host hooks
# after them: UI callbacks, the run report, the prompt's entry, the commit mode, the
# method), imports
# nothing but system DLLs, carries its type library as a language-neutral
# resource and computes no sine with an x87 instruction.
check_module() {
  objdump=$1
  dll=$2
  exports=$("$objdump" -p "$dll" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p')
  for entry in "0] DllUnregisterServer" "1] DllRegisterServer" "2] DllCanUnloadNow" \
    "3] DllGetClassObject" "4] LKRVA_SetUiCallbacks" "5] LKRVA_GetRunReport" \
    "6] LKRVA_SetDeclinationEntry" "7] LKRVA_SetRunCommit" "8] LKRVA_SetSurveyMethod" \
    "9] LKRVA_SetTieIn"; do
    case "$exports" in
      *"$entry"*) ;;
      *) echo "$dll: no export [$entry" >&2; return 1 ;;
    esac
  done
  imports=$("$objdump" -p "$dll" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
  for name in $imports; do
    case "$name" in
      advapi32.dll | comctl32.dll | gdi32.dll | kernel32.dll | msvcrt.dll | odbc32.dll | \
        ole32.dll | oleaut32.dll | user32.dll | uxtheme.dll) ;;
      *) echo "$dll imports $name, which Windows does not ship" >&2; return 1 ;;
    esac
  done
  echo "$dll: exports and imports as they should be"
  # Resource TYPELIB 1 in language 0 (LANG_NEUTRAL, SUBLANG_NEUTRAL), not
  # the US English that windres gives a resource by default.
  language=$("$objdump" -p "$dll" | awk '
    /: TYPELIB,/ { typelib = 1; next }
    typelib && !id && /Entry: ID: 0x000001,/ { id = 1; next }
    id && /Language Table/ { table = 1; next }
    table && /Entry: ID:/ {
      sub(/.*Entry: ID: /, ""); sub(/,.*/, ""); print /^(0x)?0+$/ ? "neutral" : $0; exit
    }')
  if [ "$language" != neutral ]; then
    echo "$dll: resource TYPELIB 1 has language ${language:-(none)}, not neutral (0)" >&2
    return 1
  fi
  # No x87 transcendental instruction: the MinGW runtime's sinl and friends
  # use them, so a stray call would bring processor-dependent bits back.
  scripts/check-no-x87-transcendentals.sh --objdump "$objdump" "$dll"
}

# have TOOL...: 0 when every tool is there. A missing one fails the run in
# CI; elsewhere it is named and 1 tells the caller to skip.
have() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 && continue
    if [ -n "${CI:-}" ]; then
      echo "FAILED: $tool is not installed (CI is set, so this is not skipped)" >&2
      exit 1
    fi
    echo "$tool is not installed"
    return 1
  done
}

# skippable STATUS WHAT: a test script's exit status 77 ("a tool is
# missing") is a skip outside CI and a failure in it; other failures fail.
# A failed phase is noted and the next phases still run: the script fails
# at the end, naming them all.
failed_phases=""
skippable() {
  case $1 in
    0) ;;
    77)
      if [ -n "${CI:-}" ]; then
        echo "FAILED: $2 was skipped, but CI is set" >&2
        failed_phases="$failed_phases
  $2 (skipped)"
        return 0
      fi
      echo "skipped: $2"
      ;;
    *)
      echo "FAILED: $2 (exit status $1)" >&2
      failed_phases="$failed_phases
  $2"
      ;;
  esac
}

start=$(date +%s)
if ! have x86_64-w64-mingw32-g++-posix i686-w64-mingw32-g++-posix x86_64-w64-mingw32-windres \
  i686-w64-mingw32-windres x86_64-w64-mingw32-objdump i686-w64-mingw32-objdump; then
  echo "skipped: the Windows build and its tests (no MinGW-w64)"
  exit 0
fi
build "$win64" mingw-w64-x86_64.cmake
check_module x86_64-w64-mingw32-objdump "$win64/bin/LKRVA.dll"
# The 32-bit DLL with the same COM host and UI test program.
build "$win32" mingw-w64-i686.cmake lkrva_server lkrva_com_test ui_win32_test
check_module i686-w64-mingw32-objdump "$win32/bin/LKRVA.dll"
echo "Windows builds done in $(($(date +%s) - start)) s"

if ! have wine wineserver wineboot; then
  echo "skipped: the tests under Wine"
  exit 0
fi

# Phases 1 and 2, no display. The script stops its prefix's wineserver
# when it ends; stopping it here again makes sure nothing of it is left
# when the next phase starts.
for build_dir in "$win64" "$win32"; do
  wine_tests="$build_dir/wine-tests"
  status=0
  tests/windows/run-wine-tests.sh "$build_dir/bin" "$lkrva" \
    "$root/data/surveys/deviation-m.csv" "$wine_tests" || status=$?
  if [ -d "$wine_tests/prefix" ]; then WINEPREFIX="$wine_tests/prefix" wineserver -k 2>/dev/null || true; fi
  skippable "$status" "the COM tests of $build_dir/bin/LKRVA.dll under Wine"
done

# Phases 3 and 4, display: the UI test programs, run by the script in a
# prefix and on an Xvfb display it makes and takes down itself (a 64-bit
# prefix, where the 32-bit program runs as on 64-bit Windows).
for build_dir in "$win64" "$win32"; do
  status=0
  # Debian's wine32:i386 puts the 32-bit loader here.
  if [ "$build_dir" = "$win32" ] && [ ! -x /usr/lib/wine/wine ]; then
    echo "32-bit Wine (wine32:i386) is not installed"
    skippable 77 "the Win32 user-interface tests of $build_dir under Wine and Xvfb"
    continue
  fi
  tests/windows/ui/run-ui-tests.sh --exe "$build_dir/bin/ui_win32_test.exe" || status=$?
  skippable "$status" "the Win32 user-interface tests of $build_dir under Wine and Xvfb"
done
echo "Windows builds and tests done in $(($(date +%s) - start)) s"
if [ -n "$failed_phases" ]; then
  echo "FAILED:$failed_phases" >&2
  exit 1
fi
