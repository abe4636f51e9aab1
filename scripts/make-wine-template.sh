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
"$wine" wineboot -i >/dev/null 2>&1
wineserver -w
mv "$template.new" "$template"
echo "$version" >"$stamp"
