#!/usr/bin/env bash
# Archive sizes of `mkpkg pack` (both codings) against the usual
# compressors, on three kinds of tree made from files this machine has:
#   pe      Wine's PE files (DLLs and EXEs) below /usr/lib/x86_64-linux-gnu/wine,
#           the first PE_MIB MiB (default 96) by name
#   dlls    Wine's whole 64-bit DLL tree, /usr/lib/x86_64-linux-gnu/wine/x86_64-windows
#           (some 640 MiB: hours of the slow columns on a shared machine;
#           not among the defaults)
#   python  the .py files of Python's library, /usr/lib/python3.11
#   icons   /usr/share/icons and /usr/share/fonts
#   mixed   the generated tree of scripts/bench-install.sh (bin/make_tree:
#           MIXED_MIB MiB, default 200, in MIXED_FILES files, default 5,000;
#           runs and random bytes)
# All in one run:
#   mkpkg pack --coding rle | mkpkg pack (Zstandard, default level) |
#   mkpkg pack --coding lzma
#   tar | gzip -9 | tar | xz -9e | tar | xz --x86 -9e | tar | zstd -19 --long=27 |
#   7z a -mx=9
# and the wall time of each. Also the extract speed of the codings against
# `tar -xf`, and the peak memory of each extract (GNU time).
#
#   scripts/bench-ratio.sh [TREE...]     default: pe python icons
#
# Needs xz-utils, zstd, p7zip-full and time (installed for the benchmark
# only). Environment: MKPKG (default: built here, Release),
# BENCH_BUILD_DIR (default /tmp/build-bench), TMPDIR, LEVELS (extra
# Zstandard levels of mkpkg to measure, e.g. "22"), COLUMNS (the columns to
# run, default all: rle zstd lzma levels gzip xz xz86 zstdcli 7z extract;
# e.g. "zstd levels 7z" for the packing time of the levels against 7z).
set -euo pipefail

trees=("$@")
[[ ${#trees[@]} -gt 0 ]] || trees=(pe python icons)
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-/tmp/build-bench}
log() { printf '%s\n' "$*" >&2; }

for tool in xz zstd 7z gzip /usr/bin/time; do
  command -v "$tool" >/dev/null || { log "bench-ratio: $tool missing (apt-get install xz-utils zstd p7zip-full time)"; exit 1; }
done
# One Release build of what this run needs: mkpkg unless given, and the
# tree generator for the mixed tree.
targets=()
[[ -n ${MKPKG:-} ]] || targets+=(mkpkg)
[[ " ${trees[*]} " == *" mixed "* ]] && targets+=(make_tree)
if [[ ${#targets[@]} -gt 0 ]]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSETUP_TESTS=OFF >"$build.configure.log" 2>&1 ||
    { cat "$build.configure.log"; exit 1; }
  cmake --build "$build" -j 2 --target "${targets[@]}" >"$build.build.log" 2>&1 ||
    { tail -30 "$build.build.log"; exit 1; }
fi
mkpkg=${MKPKG:-$build/bin/mkpkg}
columns=" ${COLUMNS:-rle zstd lzma levels gzip xz xz86 zstdcli 7z extract} "
want() { [[ $columns == *" $1 "* ]]; }

work=$(mktemp -d "${TMPDIR:-/tmp}/bench-ratio.XXXXXX")
trap 'rm -rf "$work"' EXIT

make_tree() {  # name folder
  local dest=$2
  mkdir -p "$dest"
  case $1 in
    pe)
      # The first PE_MIB MiB of them by name (Wine's 64-bit DLLs alone are
      # over 600 MiB, hours of xz -9e on a shared machine).
      local budget=$(( ${PE_MIB:-96} * 1048576 ))
      find /usr/lib/x86_64-linux-gnu/wine -type f -print0 | sort -z | while IFS= read -r -d '' f; do
        [[ $(head -c 2 "$f") == MZ ]] || continue
        budget=$(( budget - $(stat -c %s "$f") ))
        (( budget >= 0 )) || break
        mkdir -p "$dest/$(dirname "${f#/usr/lib/x86_64-linux-gnu/wine/}")"
        cp "$f" "$dest/${f#/usr/lib/x86_64-linux-gnu/wine/}"
      done ;;
    dlls)
      cp -r /usr/lib/x86_64-linux-gnu/wine/x86_64-windows "$dest/x86_64-windows" ;;
    python)
      (cd /usr/lib/python3.11 && find . -name '*.py' -type f -exec cp --parents -t "$dest" {} +) ;;
    icons)
      cp -r /usr/share/icons "$dest/icons"; cp -r /usr/share/fonts "$dest/fonts" ;;
    mixed)
      "$build/bin/make_tree" "$dest" "${MIXED_MIB:-200}" "${MIXED_FILES:-5000}" >/dev/null ;;
  esac
  find "$dest" -type l -delete
}

# Wall and CPU (user + system) seconds of one command, its output's size in
# bytes into the table.
measure() {  # label output command...
  local label=$1 out=$2; shift 2
  /usr/bin/time -o "$work/time" -f '%e %U %S' "$@"
  read -r wall user sys <"$work/time"
  printf '%s\t%s\t%s\t%.1f\n' "$label" "$(stat -c %s "$out")" "$wall" "$(echo "$user + $sys" | bc)"
}

peak_kib() {  # command... -> peak resident KiB on stderr's last line
  /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1
}

for tree in "${trees[@]}"; do
  t=$work/$tree
  make_tree "$tree" "$t/src"
  original=$(du -sb "$t/src" | cut -f1)
  printf '== %s: %s bytes in %s files\n' "$tree" "$original" "$(find "$t/src" -type f | wc -l)"
  printf 'tool\tbytes\twall s\tCPU s\n'
  want rle && measure "mkpkg pack --coding rle" "$t/rle.pkg" "$mkpkg" pack --coding rle "$t/src" "$t/rle.pkg"
  want zstd && measure "mkpkg pack" "$t/zstd.pkg" "$mkpkg" pack "$t/src" "$t/zstd.pkg"
  want lzma && measure "mkpkg pack --coding lzma" "$t/lzma.pkg" "$mkpkg" pack --coding lzma "$t/src" "$t/lzma.pkg"
  if want levels; then
    for level in ${LEVELS:-}; do
      measure "mkpkg pack --level $level" "$t/zstd$level.pkg" "$mkpkg" pack --level "$level" "$t/src" "$t/zstd$level.pkg"
    done
  fi
  tar -cf "$t/src.tar" -C "$t/src" .
  want gzip && measure "tar | gzip -9" "$t/src.tar.gz" sh -c "gzip -9 -c '$t/src.tar' > '$t/src.tar.gz'"
  want xz && measure "tar | xz -9e" "$t/src.tar.xz" sh -c "xz -9e -T1 -c '$t/src.tar' > '$t/src.tar.xz'"
  want xz86 && measure "tar | xz --x86 -9e" "$t/src.tar.x86.xz" sh -c "xz --x86 --lzma2=preset=9e -T1 -c '$t/src.tar' > '$t/src.tar.x86.xz'"
  want zstdcli && measure "tar | zstd -19 --long=27" "$t/src.tar.zst" sh -c "zstd -q -19 --long=27 -c '$t/src.tar' > '$t/src.tar.zst'"
  want 7z && measure "7z -mx=9" "$t/src.7z" sh -c "cd '$t/src' && 7z a -bd -mx=9 '$t/src.7z' . >/dev/null"
  if want extract; then
    printf 'extract\tseconds\tpeak KiB\n'
    for coding in rle zstd lzma; do
      [[ -f $t/$coding.pkg ]] || continue
      rm -rf "$t/x"
      start=$(date +%s.%N)
      kib=$(peak_kib "$mkpkg" extract "$t/$coding.pkg" "$t/x")
      end=$(date +%s.%N)
      printf 'mkpkg extract (%s)\t%.2f\t%s\n' "$coding" "$(echo "$end - $start" | bc)" "$kib"
    done
    rm -rf "$t/x" && mkdir "$t/x"
    start=$(date +%s.%N)
    kib=$(peak_kib tar -xf "$t/src.tar" -C "$t/x")
    end=$(date +%s.%N)
    printf 'tar -xf\t%.2f\t%s\n' "$(echo "$end - $start" | bc)" "$kib"
  fi
  rm -rf "$t"
done
