#!/bin/sh
# LKRVA.dll under Wine, in a fresh prefix of its own: regsvr32, then the
# COM host's phases (activation and the object, the exports, the
# operations on an SQLite survey through ODBC, the same table written from
# host threads at each x87 precision, registration and unregistration, a
# module path with a blank). The survey's expected values come from the
# Linux build (`lkrva table` / `lkrva record` on a copy); the tables the DLL
# writes must equal the Linux build's byte for byte (`sqlite3 .dump`).
#
# Usage: run-wine-tests.sh WINDOWS_BIN_DIR LINUX_LKRVA SURVEY.csv WORKDIR
#   WINDOWS_BIN_DIR holds LKRVA.dll and lkrva_com_test.exe, of either
#   bitness: a 32-bit DLL runs in a 32-bit prefix (WINEARCH=win32).
# Exit 0 when every phase passed; 77 when Wine (for a 32-bit DLL: 32-bit
# Wine and the i386 SQLite ODBC driver) is not installed.
set -eu
bin=$1
lkrva=$2
survey=$3
work=$4

command -v wine >/dev/null 2>&1 || { echo "wine is not installed: skipped"; exit 77; }

rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
export WINEPREFIX="$work/prefix"
export WINEDEBUG=-all
# No Mono or Gecko installers, no windows: these phases need no display.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
# The machine field of the DLL's PE header: 8664 for x86-64, 014c for i386.
# The ODBC driver must be a Linux library of the same bitness as the DLL.
pe=$(od -An -tu4 -j60 -N4 "$bin/LKRVA.dll" | tr -d ' ')
case "$(od -An -tx2 -j$((pe + 4)) -N2 "$bin/LKRVA.dll" | tr -d ' ')" in
  8664) export WINEARCH=win64; multiarch=x86_64-linux-gnu ;;
  014c) export WINEARCH=win32; multiarch=i386-linux-gnu ;;
  *) echo "$bin/LKRVA.dll is neither an x86-64 nor an i386 module" >&2; exit 1 ;;
esac
echo "LKRVA.dll for $WINEARCH"
# Debian's wine32:i386 puts the 32-bit loader here.
if [ "$WINEARCH" = win32 ] && [ ! -x /usr/lib/wine/wine ]; then
  echo "32-bit Wine (wine32:i386) is not installed: skipped"
  exit 77
fi
# The SQLite ODBC driver of the DLL's bitness, for the runs below.
sqliteodbc=$(find "/usr/lib/$multiarch" -name 'libsqlite3odbc.so' 2>/dev/null | head -n 1)
if [ -z "$sqliteodbc" ]; then
  echo "no SQLite ODBC driver for $multiarch (libsqliteodbc) is installed: skipped"
  exit 77
fi

# The prefix's wineserver is stopped on every way out, so that no two
# test runs ever share one.
cleanup() { wineserver -k 2>/dev/null || true; }
trap cleanup EXIT INT TERM

start=$(date +%s)
wineboot --init >"$work/wineboot.log" 2>&1
wineserver -w
echo "prefix ready in $(($(date +%s) - start)) s"

drive_c="$WINEPREFIX/drive_c"
mkdir -p "$drive_c/lkrva" "$drive_c/lkrva test"
cp "$bin/LKRVA.dll" "$bin/lkrva_com_test.exe" "$drive_c/lkrva/"
cp "$bin/LKRVA.dll" "$drive_c/lkrva test/"
dll='C:\lkrva\LKRVA.dll'
host='C:\lkrva\lkrva_com_test.exe'

failed=0
phase() {
  name=$1
  shift
  if wine "$host" "$@" >"$work/$name.log" 2>&1; then
    echo "PASS $name"
  else
    echo "FAIL $name"
    cat "$work/$name.log"
    failed=1
  fi
  wineserver -w
}

# Registration by the system's own tool.
if wine regsvr32 /s "$dll"; then
  echo "PASS regsvr32"
else
  echo "FAIL regsvr32 (exit $?)"
  exit 1
fi
wineserver -w

phase com com "$dll"
phase exports exports "$dll"

# The survey: a few readings removed, so the fill pass has work (rowid 7's
# azimuth is filled across north, between 1.3 and 346.29 in deviation-m.csv).
db="$work/survey.sqlite"
: >"$db"
"$lkrva" import "$survey" --connection "Provider=SQLite;Data Source=$db" --table survey --create \
  >/dev/null
sqlite3 "$db" "UPDATE survey SET JXJ = NULL WHERE rowid IN (5, 40);
               UPDATE survey SET FWJ = NULL WHERE rowid IN (7, 23);"
cp "$db" "$work/expected.sqlite"
for bits in 64 53 24; do cp "$db" "$work/x87-$bits.sqlite"; done
"$lkrva" table --connection "Provider=SQLite;Data Source=$work/expected.sqlite" --table survey \
  --declination -2.5 --gtdjs 30 --quiet >/dev/null
depth=$(sqlite3 "$work/expected.sqlite" "SELECT JS FROM survey ORDER BY JS DESC LIMIT 1 OFFSET 3")
expected=$("$lkrva" record --connection "Provider=SQLite;Data Source=$work/expected.sqlite" \
  --table survey --depth "$depth" --declination -2.5 --gtdjs 30 --csv | tail -n 1 | tr ',' ' ')

# Wine's odbc32 hands ODBC to the host's unixODBC of the DLL's bitness (the
# i386 libodbc for a 32-bit DLL): the SQLite ODBC driver of that bitness
# under the name the Windows driver is installed as, from our own odbcinst.ini.
mkdir -p "$work/odbc"
printf '[SQLite3 ODBC Driver]\nDriver=%s\n' "$sqliteodbc" >"$work/odbc/odbcinst.ini"
: >"$work/odbc/odbc.ini"
export ODBCSYSINI="$work/odbc" ODBCINI="$work/odbc/odbc.ini"

# In Wine the database path is a Unix path: the driver is a Linux library.
# shellcheck disable=SC2086
phase runs runs "Driver={SQLite3 ODBC Driver};Database=$db" survey "$depth" $expected
if [ "$(sqlite3 -csv "$db" 'SELECT * FROM survey ORDER BY rowid')" = \
  "$(sqlite3 -csv "$work/expected.sqlite" 'SELECT * FROM survey ORDER BY rowid')" ]; then
  echo "PASS the table LKRVA.dll wrote equals the Linux build's"
else
  echo "FAIL the table LKRVA.dll wrote differs from the Linux build's"
  diff "$work/expected.sqlite" "$db" >/dev/null 2>&1 || true
  sqlite3 -csv "$db" 'SELECT * FROM survey ORDER BY rowid' | head -5
  sqlite3 -csv "$work/expected.sqlite" 'SELECT * FROM survey ORDER BY rowid' | head -5
  failed=1
fi
# The SQLite form of the connection string reaches the same driver.
cp "$work/expected.sqlite" "$work/again.sqlite"
# shellcheck disable=SC2086
phase runs-provider runs "Provider=SQLite;Data Source=$work/again.sqlite" survey "$depth" $expected

# The same survey from host threads whose x87 control word is at 64-, 53-
# (the Windows default) and 24-bit precision: each table must be the Linux
# build's, byte for byte, every double to its last bit.
phase precisions precisions survey "Provider=SQLite;Data Source=$work/x87-64.sqlite" \
  "Provider=SQLite;Data Source=$work/x87-53.sqlite" "Provider=SQLite;Data Source=$work/x87-24.sqlite"
sqlite3 "$work/expected.sqlite" '.dump survey' >"$work/expected.dump"
for bits in 64 53 24; do
  sqlite3 "$work/x87-$bits.sqlite" '.dump survey' >"$work/x87-$bits.dump"
  if cmp -s "$work/expected.dump" "$work/x87-$bits.dump"; then
    echo "PASS the table written at $bits-bit x87 precision equals the Linux build's, byte for byte"
  else
    echo "FAIL the table written at $bits-bit x87 precision differs from the Linux build's:"
    diff "$work/expected.dump" "$work/x87-$bits.dump" | head -n 20
    failed=1
  fi
done

phase registration registration "$dll"
phase blank-path registration 'C:\lkrva test\LKRVA.dll'

cleanup
trap - EXIT INT TERM
echo "Wine phases done in $(($(date +%s) - start)) s"
exit $failed
