#!/usr/bin/env bash
# Runs one Windows program under wine64 in a throw-away WINEPREFIX of its own
# and returns the program's exit status. The prefix is a copy of the template
# named by SETUP_WINE_TEMPLATE, or a freshly booted one without it. Used by
# CTest as the cross-compiling emulator and by the other scripts.
set -u
prefix=$(mktemp -d "${TMPDIR:-/tmp}/wineprefix.XXXXXX")
cleanup() {
  WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
  rm -rf "$prefix"
}
trap cleanup EXIT
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
if [ -n "${SETUP_WINE_TEMPLATE:-}" ]; then
  # A copy of the prefix that scripts/make-wine-template.sh booted once.
  if [ ! -d "$SETUP_WINE_TEMPLATE" ]; then
    echo "wine-run.sh: no prefix template at $SETUP_WINE_TEMPLATE" >&2
    exit 1
  fi
  cp -a "$SETUP_WINE_TEMPLATE/." "$prefix/"
else
  "$wine" wineboot -i >/dev/null 2>&1
  WINEPREFIX="$prefix" wineserver -w
fi
"$wine" "$@"
status=$?
# The program has ended; its session may linger (minutes on a loaded
# machine are no fault). The cleanup ends whatever is left after that.
WINEPREFIX="$prefix" timeout 300 wineserver -w ||
  echo "wine-run.sh: the Wine session did not end within 300 s after the program" >&2
exit $status
