#!/usr/bin/env bash
# What the publisher's safeguards cost mkpkg:
#  - names converted to the medium's code page: `pack` and `extract` of
#    FILES tiny files, with ASCII names and with names outside ASCII;
#  - the archive's record: `check` of a medium whose archive holds SIZE_MIB
#    of random bytes, with the record in its INI file and without it (the
#    record is one more pass over the archive).
# Each timing is the median of ROUNDS runs (default 5).
#
#   scripts/bench-publisher.sh [FILES [SIZE_MIB]]     default: 20000 files, 256 MiB
#
# Environment: MKPKG (default build/native/bin/mkpkg), SETUP_EXE (a windowed
# Windows program, as mkpkg asks; default: build/release/setup-x64.exe), TMPDIR.
set -euo pipefail
files=${1:-20000}
size_mib=${2:-256}
rounds=${ROUNDS:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
mkpkg=${MKPKG:-$root/build/native/bin/mkpkg}
work=$(mktemp -d "${TMPDIR:-/tmp}/bench-publisher.XXXXXX")
trap 'rm -rf "$work"' EXIT

# median_time CMD...: the median wall time of ROUNDS runs, in seconds.
median_time() {
  local times=()
  for ((r = 0; r < rounds; ++r)); do
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    times+=("$(echo "$end - $start" | bc)")
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((rounds + 1) / 2))p"
}

for kind in ascii latin; do
  tree=$work/$kind
  mkdir -p "$tree"
  prefix=file; [ "$kind" = latin ] && prefix=café-été
  for ((i = 0; i < files; ++i)); do printf '%d' "$i" > "$tree/$prefix-$i.txt"; done
  pack=$(median_time "$mkpkg" pack "$tree" "$work/$kind.pkg")
  extract=$(median_time bash -c "rm -rf '$work/out' && '$mkpkg' extract '$work/$kind.pkg' '$work/out'")
  echo "$kind names, $files files: pack ${pack}s, extract ${extract}s"
done

mkdir -p "$work/big"
head -c $((size_mib << 20)) /dev/urandom > "$work/big/data.bin"
cat > "$work/big.medium" <<DESC
[setup]
[app big]
files = big
dest = C:\\Big
group = Big
DESC
"$mkpkg" medium --setup "${SETUP_EXE:-$root/build/release/setup-x64.exe}" "$work/big.medium" "$work/medium" >/dev/null
with=$(median_time "$mkpkg" check "$work/medium")
sed -i '/^arcsize=\|^arccrc=/d' "$work/medium/big.ini"
without=$(median_time "$mkpkg" check "$work/medium")
echo "check, ${size_mib} MiB archive: with record ${with}s, without ${without}s"
