#!/usr/bin/env bash
# Times `mkpkg extract` against GNU `tar -xf` on the same tree, and measures
# the peak memory of the extract on two archive sizes.
#
#   scripts/bench-extract.sh [SIZE_MIB [FILES]]     default: 1024 MiB in 2000 files
#   scripts/bench-extract.sh 64 200                 a quick run
#
# The tree is generated (bin/make_tree: runs and random bytes, the same
# bytes on every run), packed with mkpkg and archived with tar (no
# compression). Then ROUNDS rounds (default 5) each extract once with both
# tools, alternating which goes first; before every run the output folder is
# emptied and `sync` writes back the previous run's files, so each run
# starts from the same state. Page caches cannot be dropped here: one
# untimed run of each warms both inputs equally instead.
# Peak RSS: the full archive and one of SIZE_MIB/8 in FILES/8 files.
# Everything generated lives in one temporary folder, removed at the end.
#
# Environment: MKPKG (a built mkpkg; default: built here), BENCH_BUILD_DIR
# (default /tmp/build-bench), ROUNDS, TMPDIR (where the gigabytes go).
set -euo pipefail

size_mib=${1:-1024}
files=${2:-2000}
rounds=${ROUNDS:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-/tmp/build-bench}

log() { printf '%s\n' "$*" >&2; }

build_tools() {
  mkdir -p "$build"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSETUP_TESTS=OFF >"$build/configure.log" 2>&1 ||
    { cat "$build/configure.log"; exit 1; }
  local targets=(make_tree)
  [[ -n ${MKPKG:-} ]] || targets+=(mkpkg)
  cmake --build "$build" -j 2 --target "${targets[@]}" >"$build/build.log" 2>&1 ||
    { tail -30 "$build/build.log"; exit 1; }
}

ensure_hyperfine() {
  command -v hyperfine >/dev/null && return 0
  if [[ $(id -u) == 0 ]] && command -v apt-get >/dev/null; then
    log "installing hyperfine"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq hyperfine >/dev/null 2>&1 ||
      { apt-get update -qq >/dev/null 2>&1 && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq hyperfine >/dev/null 2>&1; } || true
  fi
  command -v hyperfine >/dev/null
}

# make_fixture DIR MIB FILES: the tree, its package and its tar.
make_fixture() {
  local dir=$1 mib=$2 count=$3
  "$build/bin/make_tree" "$dir/tree" "$mib" "$count"
  "$mkpkg" pack "$dir/tree" "$dir/tree.pkg" >/dev/null
  tar -cf "$dir/tree.tar" -C "$dir/tree" .
}

# Seconds of wall time for one run of "$@", output folder emptied first.
time_once() {
  bash "$work/reset.sh"
  if [[ $use_hyperfine == 1 ]]; then
    hyperfine -N --runs 1 --style none --export-csv "$work/one.csv" "$*" >/dev/null 2>&1
    tail -1 "$work/one.csv" | cut -d, -f2
  else
    /usr/bin/time -f %e -o "$work/one.time" "$@" >/dev/null
    cat "$work/one.time"
  fi
}

peak_rss_kib() {
  bash "$work/reset.sh"
  /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null
  cat "$work/rss"
}

# median, min and mean of the numbers on stdin, as "median min mean".
stats() {
  sort -g | awk '{ v[NR] = $1; s += $1 }
    END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
          printf "%.3f %.3f %.3f\n", m, v[1], s / NR }'
}

build_tools
mkpkg=${MKPKG:-$build/bin/mkpkg}
use_hyperfine=0
if ensure_hyperfine; then use_hyperfine=1; fi

work=$(mktemp -d "${TMPDIR:-/tmp}/bench-extract.XXXXXX")
trap 'rm -rf "$work"' EXIT
out="$work/out"
printf 'rm -rf "%s" && mkdir "%s" && sync\n' "$out" "$out" >"$work/reset.sh"

log "generating ${size_mib} MiB in ${files} files"
mkdir -p "$work/big" "$work/small"
make_fixture "$work/big" "$size_mib" "$files"
small_mib=$(( size_mib / 8 > 0 ? size_mib / 8 : 1 ))
small_files=$(( files / 8 > 0 ? files / 8 : 1 ))
make_fixture "$work/small" "$small_mib" "$small_files"

extract_pkg=("$mkpkg" extract "$work/big/tree.pkg" "$out")
extract_tar=(tar -xf "$work/big/tree.tar" -C "$out")

# The extract must give back the tree before its time means anything.
bash "$work/reset.sh"
"${extract_pkg[@]}" >/dev/null
diff -r "$work/big/tree" "$out" >/dev/null || { log "mkpkg extract did not reproduce the tree"; exit 1; }
time_once "${extract_tar[@]}" >/dev/null  # warms the tar file as the check warmed the package

log "timing ${rounds} rounds ($([[ $use_hyperfine == 1 ]] && echo hyperfine || echo /usr/bin/time))"
: >"$work/pkg.times"
: >"$work/tar.times"
for ((r = 1; r <= rounds; r++)); do
  if ((r % 2)); then
    time_once "${extract_pkg[@]}" >>"$work/pkg.times"
    time_once "${extract_tar[@]}" >>"$work/tar.times"
  else
    time_once "${extract_tar[@]}" >>"$work/tar.times"
    time_once "${extract_pkg[@]}" >>"$work/pkg.times"
  fi
done
read -r pkg_med pkg_min pkg_mean < <(stats <"$work/pkg.times")
read -r tar_med tar_min tar_mean < <(stats <"$work/tar.times")

rss_big=$(peak_rss_kib "$mkpkg" extract "$work/big/tree.pkg" "$out")
rss_small=$(peak_rss_kib "$mkpkg" extract "$work/small/tree.pkg" "$out")
rss_tar=$(peak_rss_kib tar -xf "$work/big/tree.tar" -C "$out")

mib() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.1f", b / 1048576 }'; }
cat <<REPORT
machine: $(nproc) cores, $(uname -m), $(date -u +%Y-%m-%d)
tree: ${size_mib} MiB in ${files} files; package $(mib "$work/big/tree.pkg") MiB, tar $(mib "$work/big/tree.tar") MiB
rounds: ${rounds}, alternating; seconds as median / min / mean
mkpkg extract: ${pkg_med} / ${pkg_min} / ${pkg_mean} s
tar -xf:       ${tar_med} / ${tar_min} / ${tar_mean} s
each run, in order: mkpkg $(awk '{ printf "%.3f ", $1 }' "$work/pkg.times")/ tar $(awk '{ printf "%.3f ", $1 }' "$work/tar.times")
ratio (medians, mkpkg / tar): $(awk -v a="$pkg_med" -v b="$tar_med" 'BEGIN { printf "%.2f", a / b }')  (goal <= 1.25)
peak RSS mkpkg extract: ${rss_small} KiB (${small_mib} MiB, ${small_files} files; package $(mib "$work/small/tree.pkg") MiB), ${rss_big} KiB (${size_mib} MiB, ${files} files)
peak RSS tar -xf (${size_mib} MiB): ${rss_tar} KiB
REPORT
