#!/usr/bin/env bash
# Builds the Wine prefix every end-to-end test starts from: booted on a
# display of its own, with the virtual desktop set up (see build_prefix in
# lib.sh). CTest runs this once per build folder before the first
# end-to-end test; each test then copies the template (init_prefix).
#
#   make_prefix_template.sh DIR
#
# A template made by the same Wine version is kept; DIR appears only
# complete (it is copied beside it and renamed).
source "$(dirname "$0")/lib.sh"
template=${1:?usage: make_prefix_template.sh DIR}
version=$("$WINE" --version)
stamp=$template.wine-version
if [ -d "$template" ] && [ "$(cat "$stamp" 2>/dev/null)" = "$version" ]; then
  echo "kept $template"
  exit 0
fi
rm -rf "$template" "$template.new" "$stamp"
start_display
build_prefix
mkdir -p "$(dirname "$template")"
cp -a "$WINEPREFIX" "$template.new"
mv "$template.new" "$template"
echo "$version" >"$stamp"
echo "made $template"
