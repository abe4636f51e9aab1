#!/usr/bin/env bash
# Times `mkpkg pack` against `gzip -1` and `tar -cf` on the same generated
# tree, in the same run, and measures the peak memory of the pack on two
# tree sizes.
#
#   scripts/bench-pack.sh [SIZE_MIB [FILES]]     default: 256 MiB in 500 files
#   scripts/bench-pack.sh 64 200                 a quick run
#
# The tree comes from bin/make_tree (runs and random bytes, the same bytes
# on every run). Each of ROUNDS rounds (default 5) runs the three tools
# once, in a rotating order, each writing a fresh output file:
#   mkpkg pack TREE OUT.pkg
#   gzip -1 -c FILE... > OUT.gz      (one process, every file of the tree)
#   tar -cf OUT.tar -C TREE .        (no compression)
# One untimed run of each warms the page cache for all. Throughput is the
# tree's size over the median wall time.
#
# Environment: MKPKG (a built mkpkg; default: built here, Release),
# BENCH_BUILD_DIR (default /tmp/build-bench), ROUNDS, TMPDIR.
set -euo pipefail

size_mib=${1:-256}
files=${2:-500}
rounds=${ROUNDS:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-/tmp/build-bench}
log() { printf '%s\n' "$*" >&2; }

mkdir -p "$build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSETUP_TESTS=OFF >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 1; }
targets=(make_tree)
[[ -n ${MKPKG:-} ]] || targets+=(mkpkg)
cmake --build "$build" -j 2 --target "${targets[@]}" >"$build/build.log" 2>&1 ||
  { tail -30 "$build/build.log"; exit 1; }
mkpkg=${MKPKG:-$build/bin/mkpkg}

work=$(mktemp -d "${TMPDIR:-/tmp}/bench-pack.XXXXXX")
trap 'rm -rf "$work"' EXIT
log "generating ${size_mib} MiB in ${files} files"
"$build/bin/make_tree" "$work/tree" "$size_mib" "$files"
small_mib=$(( size_mib / 8 > 0 ? size_mib / 8 : 1 ))
small_files=$(( files / 8 > 0 ? files / 8 : 1 ))
"$build/bin/make_tree" "$work/small" "$small_mib" "$small_files"
(cd "$work/tree" && find . -type f | sort) >"$work/files"

run_pkg() { "$mkpkg" pack "$work/tree" "$work/out.pkg"; }
run_gzip() { (cd "$work/tree" && xargs -d '\n' gzip -1 -c <"$work/files" >"$work/out.gz"); }
run_tar() { tar -cf "$work/out.tar" -C "$work/tree" .; }
export -f run_pkg run_gzip run_tar
export mkpkg work

# Seconds of wall time for one run.
time_once() {
  rm -f "$work/out.pkg" "$work/out.gz" "$work/out.tar"
  local start end
  start=$(date +%s.%N)
  "$1" >/dev/null
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
}

stats() {
  sort -g | awk '{ v[NR] = $1; s += $1 }
    END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
          printf "%.3f %.3f %.3f\n", m, v[1], s / NR }'
}

# The pack must give back the tree before its time means anything.
run_pkg
"$mkpkg" extract "$work/out.pkg" "$work/check" >/dev/null
diff -r "$work/tree" "$work/check" >/dev/null || { log "pack/extract did not reproduce the tree"; exit 1; }
rm -rf "$work/check"
run_gzip; run_tar  # warm-up

tools=(run_pkg run_gzip run_tar)
for t in "${tools[@]}"; do : >"$work/$t.times"; done
log "timing ${rounds} rounds"
for ((r = 0; r < rounds; r++)); do
  for ((k = 0; k < 3; k++)); do
    t=${tools[$(( (r + k) % 3 ))]}
    time_once "$t" >>"$work/$t.times"
  done
done
sizes() { stat -c %s "$@" | awk '{ s += $1 } END { print s }'; }
tree_bytes=$(find "$work/tree" -type f -print0 | xargs -0 stat -c %s | awk '{ s += $1 } END { print s }')
run_pkg; run_gzip; run_tar
line() {  # name tool output
  read -r med min mean < <(stats <"$work/$2.times")
  printf '%-14s median %6.3f s  min %6.3f s  mean %6.3f s  %7.1f MB/s (median)  output %7.1f MiB\n' \
    "$1" "$med" "$min" "$mean" "$(awk -v b="$tree_bytes" -v t="$med" 'BEGIN { print b / t / 1e6 }')" \
    "$(awk -v b="$(sizes "$3")" 'BEGIN { print b / 1048576 }')"
}
rss() { /usr/bin/time -f %M "$mkpkg" pack "$1" "$work/rss.pkg" 2>&1 >/dev/null | tail -1; }

cat <<REPORT
machine: $(nproc) cores, $(uname -m), load $(cut -d' ' -f1-3 /proc/loadavg), $(date -u +%Y-%m-%d)
tree: ${size_mib} MiB in ${files} files (${tree_bytes} bytes); rounds: ${rounds}, rotating order
$(line "mkpkg pack" run_pkg "$work/out.pkg")
$(line "gzip -1" run_gzip "$work/out.gz")
$(line "tar -cf" run_tar "$work/out.tar")
each run, in order: mkpkg $(tr '\n' ' ' <"$work/run_pkg.times")/ gzip $(tr '\n' ' ' <"$work/run_gzip.times")/ tar $(tr '\n' ' ' <"$work/run_tar.times")
peak RSS mkpkg pack: $(rss "$work/small") KiB (${small_mib} MiB, ${small_files} files), $(rss "$work/tree") KiB (${size_mib} MiB, ${files} files)
REPORT
