#!/usr/bin/env bash
# Checks the resources that the build embeds in setup.exe, read back from
# the built files with windres (Wine ignores most of them, so running the
# program proves nothing):
#
#   check_resources.sh VERSION PROGRAM... [--user USER_PROGRAM...] [--plain TEST_PROGRAM...]
#
# Each PROGRAM must carry the manifest (requireAdministrator, Windows 7 to
# 11, Common Controls 6, system DPI awareness), the version information of VERSION (x.y.z) and
# the icon group of 16, 32 and 48 pixels. Each USER_PROGRAM (the variant for
# per-user media) the same, but asking for no elevation (asInvoker) and not
# for an administrator. Each TEST_PROGRAM must carry no manifest that asks
# for an administrator.
set -uo pipefail
version=$1; shift
IFS=. read -r major minor patch <<<"$version"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The resources as .rc text; either windres reads either kind of program.
resources() {
  local windres
  for windres in x86_64-w64-mingw32-windres i686-w64-mingw32-windres; do
    "$windres" -i "$1" -O rc 2>/dev/null && return 0
  done
  return 1
}

# expect FILE TEXT WHAT: TEXT (fixed string) appears in FILE's resources.
expect() { grep -qF -- "$2" "$rc" || fail "$1: $3 (no line with: $2)"; }

check_program() {
  local program=$1 level=${2:-requireAdministrator}
  rc=$(mktemp)
  resources "$program" > "$rc" || { fail "$program: windres cannot read it"; return; }
  expect "$program" '1 24 /* RT_MANIFEST */' "no manifest as resource 1"
  expect "$program" "requestedExecutionLevel level=\"\"$level\"\"" "does not ask for the level $level"
  if [ "$level" != requireAdministrator ] && grep -qF requireAdministrator "$rc"; then
    fail "$program: asks for an administrator"
  fi
  local os
  for os in 35138b9a-5d96-4fbd-8e2d-a2440225f93a 4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 \
            1f676c76-80e1-4239-95bb-83d0f6d0da78 8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a; do
    expect "$program" "<supportedOS Id=\"\"{$os}\"\"/>" "a supported Windows version is missing"
  done
  expect "$program" 'name=""Microsoft.Windows.Common-Controls"" version=""6.0.0.0""' "no Common Controls 6"
  expect "$program" '>true</dpiAware>' "not DPI aware"
  expect "$program" '>system</dpiAwareness>' "not system DPI aware"
  expect "$program" "FILEVERSION $major, $minor, $patch, 0" "wrong file version"
  expect "$program" "PRODUCTVERSION $major, $minor, $patch, 0" "wrong product version"
  expect "$program" "VALUE \"FileVersion\", \"$version\"" "wrong file version text"
  expect "$program" "VALUE \"ProductVersion\", \"$version\"" "wrong product version text"
  expect "$program" 'VALUE "ProductName", "Setup"' "no product name"
  expect "$program" 'VALUE "FileDescription", "Setup and uninstaller"' "no description"
  expect "$program" '1 14 /* RT_GROUP_ICON */' "no icon group 1"
  local size
  for size in '\020\020' '\040\040' '\060\060'; do
    expect "$program" "\"$size\\000\\000\", 1, 32," "an icon size is missing"
  done
  rm -f "$rc"
}

check_user() { check_program "$1" asInvoker; }

check_plain() {
  rc=$(mktemp)
  resources "$1" > "$rc" 2>/dev/null
  if grep -qF 'requireAdministrator' "$rc"; then fail "$1: a test program asks for an administrator"; fi
  rm -f "$rc"
}

mode=program
for file in "$@"; do
  if [ "$file" = --plain ]; then mode=plain; continue; fi
  if [ "$file" = --user ]; then mode=user; continue; fi
  [ -f "$file" ] || { fail "$file: missing (build it first)"; continue; }
  "check_$mode" "$file"
done
[ "$failures" -eq 0 ] && echo PASS
