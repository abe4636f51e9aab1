#!/usr/bin/env bash
# Runs one Windows program under wine64 in a fresh, throw-away WINEPREFIX and
# returns the program's exit status. Used by CTest as the cross-compiling
# emulator and by the other scripts.
set -u
prefix=$(mktemp -d "${TMPDIR:-/tmp}/wineprefix.XXXXXX")
cleanup() {
  WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
  rm -rf "$prefix"
}
trap cleanup EXIT
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
"$wine" wineboot -i >/dev/null 2>&1
WINEPREFIX="$prefix" wineserver -w
"$wine" "$@"
status=$?
WINEPREFIX="$prefix" wineserver -w
exit $status
