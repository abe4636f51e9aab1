#!/usr/bin/env bash
# Builds the plain Wine prefix (wineboot -i, nothing else) that
# scripts/wine-run.sh copies for every test program when SETUP_WINE_TEMPLATE
# names it, so that each run costs a copy instead of a fresh prefix.
#
#   scripts/make-wine-template.sh DIR
#
# A template made by the same Wine version is kept; DIR appears only
# complete (it is built beside it and renamed).
set -euo pipefail
template=${1:?usage: make-wine-template.sh DIR}
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
version=$("$wine" --version)
stamp=$template.wine-version
if [ -d "$template" ] && [ "$(cat "$stamp" 2>/dev/null)" = "$version" ]; then
  exit 0
fi
rm -rf "$template" "$template.new" "$stamp"
mkdir -p "$template.new"
export WINEPREFIX=$template.new WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Minutes: a loaded machine boots a prefix slowly, and nothing else bounds it.
wait=${E2E_WAIT:-300}
timeout "$wait" "$wine" wineboot -i >/dev/null 2>&1 || {
  echo "make-wine-template.sh: wineboot -i did not boot the prefix within $wait s (status $?)" >&2
  exit 1
}
timeout "$wait" wineserver -w || {
  echo "make-wine-template.sh: the prefix's first session did not end within $wait s" >&2
  exit 1
}
mv "$template.new" "$template"
echo "$version" >"$stamp"
