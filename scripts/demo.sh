#!/usr/bin/env bash
# Builds what the demo runs (the native mkpkg and the small 64-bit release
# program), makes the sample medium from samples/sample.medium, bundles it
# into one program and starts that under Wine. Prints a line per stage and
# the build's own progress.
#
#   scripts/demo.sh
#
# With a display ($DISPLAY set) the wizard opens there and you click through
# it yourself. Without one it runs on a virtual display, goes through all
# four pages by itself, saves a screenshot of each page and lists what was
# installed.
#
# Environment: DEMO_BUILD_DIR (default: build/ in the source tree; the
# builds go to its native/ and release-x64/ folders, the program to
# release/setup-x64.exe), DEMO_HEADLESS=1 to run without the display even
# when one is set.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${DEMO_BUILD_DIR:-$root/build}
log() { printf '%s\n' "$*" >&2; }
stages=6 stage_number=0
stage() {
  stage_number=$((stage_number + 1))
  log "[$stage_number/$stages, ${SECONDS}s] $*"
}
[ -z "${DEMO_HEADLESS:-}" ] && [ -n "${DISPLAY:-}" ] && export E2E_USE_DISPLAY=1

stage "packages (waits while another package manager holds the lock)"
"$root/scripts/install-deps.sh"

stage "building mkpkg in $build/native"
mkdir -p "$build"
if command -v ccache >/dev/null; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi
if [ ! -f "$build/native/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build/native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$build/native-configure.log" 2>&1 ||
    { cat "$build/native-configure.log"; exit 1; }
fi
cmake --build "$build/native" -j "${JOBS:-$(nproc)}" --target mkpkg

# The driver clicks through the wizard and takes the screenshots; with a
# display of your own you are the driver.
driver=(--driver) what="the release program and the driver"
[ -n "${E2E_USE_DISPLAY:-}" ] && driver=() what="the release program"
stage "building $what in $build/release-x64"
BUILD_DIR=$build "$root/scripts/build-release.sh" x64 "${driver[@]}"
export SETUP_EXE=$build/release/setup-x64.exe WIZARD_DRIVER=$build/release-x64/bin/wizard_driver.exe
export SETUP_NATIVE_MKPKG=$build/native/bin/mkpkg SETUP_SOURCE_DIR=$root
source "$root/tests/e2e/lib.sh"

# The sample medium, built from its description with `mkpkg medium` (which
# takes the release program by default), with some generated data beside the
# sample files so that the progress page stays long enough to be seen; then
# bundled into one program with `mkpkg bundle`. The wizard runs from that
# one file.
stage "the sample medium and the one-file program"
medium=$build/demo-medium
bundle=$build/demo-setup.exe
rm -rf "$medium" "$bundle"
staging=$E2E_WORK/samples
cp -r "$root/samples" "$staging"
mkdir -p "$staging/sampletools/data"
for i in $(seq -w 1 120); do head -c 524288 /dev/urandom > "$staging/sampletools/data/sample$i.bin"; done
"$SETUP_NATIVE_MKPKG" medium "$staging/sample.medium" "$medium" >/dev/null
"$SETUP_NATIVE_MKPKG" check "$medium" >/dev/null
"$SETUP_NATIVE_MKPKG" bundle "$medium" "$bundle" >/dev/null
log "sample medium: $medium; as one program: $bundle ($(stat -c %s "$bundle") bytes)"

stage "a Wine prefix (booted afresh, some 10 to 30 seconds)"
setup_wine

list_installed() {
  local dest group
  dest=$(c_drive 'C:\Program Files\Sample Tools')
  group=$(programs_dir)/Sample\ Tools
  echo "Installed files (C:\\Program Files\\Sample Tools):"
  [ -d "$dest" ] && (cd "$dest" && find . -type f ! -path './data/*' | sort | sed 's|^\./|  |')
  [ -d "$dest/data" ] && echo "  data/ ($(find "$dest/data" -type f | wc -l) generated files)"
  echo "Shortcuts (Start menu, Programs\\Sample Tools):"
  [ -d "$group" ] && (cd "$group" && find . -type f | sort | sed 's|^\./|  |')
  echo "Uninstall entry:"
  "$WINE" reg query "$UNINSTALL_KEY\\Sample Tools" 2>/dev/null | tr -d '\r' | grep REG_ || echo "  none"
}

stage "the wizard"
if [ -n "${E2E_USE_DISPLAY:-}" ]; then
  log "the wizard opens on $DISPLAY; Wine prefix $WINEPREFIX (removed at the end)"
  start_setup "$bundle"
  wait_setup 3600 || log "setup ended with status $SETUP_STATUS"
  list_installed
  exit 0
fi

shots=$build/demo-screenshots
mkdir -p "$shots"
# shot PAGE [CONTROL]: the window now, or as soon as CONTROL shows.
shot() {
  drv shot "$E2E_WORK/page.bmp" ${2:-} || fail "no screenshot of page $1"
  convert "$E2E_WORK/page.bmp" "$shots/page$1.png"
  log "page $1: $shots/page$1.png"
}

start_setup "$bundle"
wait_form
sleep 1  # the logo comes with the first idle moment
shot 1
drv press Button1
wait_control Button4 'visible'
shot 2
drv press Button1
shot 3 Gauge1
wait_finished
shot 4
drv press Button1
wait_setup || fail "setup ended with status $SETUP_STATUS"
list_installed
echo "Screenshots of the four pages: $shots"
log "done in ${SECONDS}s"
