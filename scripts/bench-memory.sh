#!/usr/bin/env bash
# Peak memory of an installation under Wine, of a folder medium and of a
# single-file installer, and what the single-file start's first process
# holds while its copy installs. Wine's processes are Linux processes: the
# figures are the resident sizes (VmHWM, VmRSS) of /proc/PID/status,
# sampled every 0.1 s.
#
#   scripts/bench-memory.sh [SIZE_MIB [FILES]]     default: 160 MiB in 400 files
#
# The tree is generated (bin/make_tree of build/native), packed into a
# medium with `mkpkg medium --level 1` (the level changes the time, not the
# window) and bundled (the bundle's time is shown); both are installed with /quiet into a fresh prefix.
# Environment: SETUP (the program, default build/release/setup-x64.exe),
# MKPKG (default build/native/bin/mkpkg), LEVEL (default 1), CODING (zstd,
# the default, or lzma: its dictionary is the window), TMPDIR.
set -euo pipefail
size_mib=${1:-160}
files=${2:-400}
root=$(cd "$(dirname "$0")/.." && pwd)
setup=${SETUP:-$root/build/release/setup-x64.exe}
mkpkg=${MKPKG:-$root/build/native/bin/mkpkg}
make_tree=$root/build/native/bin/make_tree
work=$(mktemp -d "${TMPDIR:-/tmp}/bench-memory.XXXXXX")
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
cleanup() { wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"; }
trap cleanup EXIT
for tool in "$setup" "$mkpkg" "$make_tree"; do
  [ -x "$tool" ] || [ -f "$tool" ] || { echo "missing $tool (run scripts/build.sh)" >&2; exit 1; }
done

"$make_tree" "$work/files" "$size_mib" "$files" >/dev/null
cat > "$work/bench.medium" <<MEDIUM
[setup]
program = $setup

[app bench]
files = files
dest = C:\\Bench
group = Bench
MEDIUM
"$mkpkg" medium --coding "${CODING:-zstd}" --level "${LEVEL:-1}" "$work/bench.medium" "$work/medium" >/dev/null
start=$(date +%s.%N)
"$mkpkg" bundle "$work/medium" "$work/bundle.exe" >/dev/null
bundled=$(date +%s.%N)
echo "archive: $(stat -c %s "$work/medium/bench.pkg") bytes for ${size_mib} MiB in $files files;" \
  "mkpkg bundle: $(awk -v a="$start" -v b="$bundled" 'BEGIN { printf "%.1f", b - a }') s," \
  "$(stat -c %s "$work/bundle.exe") bytes"
"$wine" wineboot -i >/dev/null 2>&1
wineserver -w

kib() { awk -v k="$1" '$1 == k":" { print $2 }' "/proc/$2/status" 2>/dev/null; }
# The largest figure $1 (VmHWM, VmRSS) among the processes whose command
# line matches $2, in KiB.
largest() {
  local most=0 p v
  for p in $(pgrep -f "$2" || true); do
    v=$(kib "$1" "$p")
    [ -n "$v" ] && [ "$v" -gt "$most" ] && most=$v
  done
  echo "$most"
}

# measure LABEL PATTERN-OF-FIRST PATTERN-OF-COPY COMMAND...
measure() {
  local label=$1 first=$2 copy=$3; shift 3
  "$@" >/dev/null 2>&1 &
  local runner=$! peak1=0 peak2=0 waiting=0 v
  while kill -0 "$runner" 2>/dev/null; do
    v=$(largest VmHWM "$first"); [ "$v" -gt "$peak1" ] && peak1=$v
    if [ -n "$copy" ]; then
      v=$(largest VmHWM "$copy"); [ "$v" -gt "$peak2" ] && peak2=$v
      # While the copy runs, the first process only waits.
      if [ "$v" -gt 0 ]; then
        v=$(largest VmRSS "$first"); [ "$v" -gt "$waiting" ] && waiting=$v
      fi
    fi
    sleep 0.1
  done
  wait "$runner" || { echo "$label: setup failed" >&2; exit 1; }
  echo "$label: peak $((peak1 / 1024)) MiB${copy:+; its copy peaks at $((peak2 / 1024)) MiB; the first process holds at most $((waiting / 1024)) MiB while it waits}"
}
measure "folder medium" 'medium.setup\.exe' '' "$wine" "$work/medium/setup.exe" /quiet '/dir=C:\Bench1'
measure "single file" 'bundle\.exe' 'setup-[^ ]*.setup\.exe' "$wine" "$work/bundle.exe" /quiet '/dir=C:\Bench2'
