#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang, the address and the
# undefined-behaviour sanitizers, and runs each for SECONDS (default 60).
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# Without TARGETs every target that fuzz/CMakeLists.txt declares with
# add_fuzzer(...) runs, so a new one is picked up here and in CI by itself.
# Each target starts from its corpus in fuzz/corpus/<target>/; the inputs it
# finds go to a work folder beside the build, not into the repository.
# A crash leaves its input under the build folder's artifacts/ and makes
# the script fail; replay it with  <build>/<target> <input>.
# Environment: FUZZ_BUILD_DIR (default build/fuzz of this checkout, so that
# two checkouts never share a CMake cache), JOBS (default 2).
set -euo pipefail

seconds=${1:-60}
shift || true
targets=("$@")
root=$(cd "$(dirname "$0")/.." && pwd)
if [[ ${#targets[@]} -eq 0 ]]; then
  mapfile -t targets < <(sed -n 's/^add_fuzzer(\([A-Za-z0-9_]*\).*/\1/p' "$root/fuzz/CMakeLists.txt")
  [[ ${#targets[@]} -gt 0 ]] || { echo "fuzz: no add_fuzzer(...) in fuzz/CMakeLists.txt"; exit 1; }
fi
build=${FUZZ_BUILD_DIR:-$root/build/fuzz}
jobs=${JOBS:-2}

command -v clang++ >/dev/null ||
  { echo "fuzz: clang++ not found (scripts/install-deps.sh installs it)"; exit 1; }
mkdir -p "$build"
cmake -S "$root/fuzz" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

mkdir -p "$build/artifacts"
failed=()
for target in "${targets[@]}"; do
  work="$build/corpus/$target"
  mkdir -p "$work"
  corpus=()
  [[ -d "$root/fuzz/corpus/$target" ]] && corpus=("$root/fuzz/corpus/$target")
  echo "== $target: ${seconds}s"
  # Inputs longer than one 4096-byte read-ahead window reach the decoder's
  # wrap-around paths.
  if ! "$build/$target" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
      "$work" "${corpus[@]}" 2>"$build/$target.log"; then
    failed+=("$target")
    grep -E 'ERROR|CHECK failed|SUMMARY|Test unit written' "$build/$target.log" || tail -20 "$build/$target.log"
  fi
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$build/$target.log" || true
done

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzz: FAILED: ${failed[*]} (inputs in $build/artifacts/)"
  exit 1
fi
echo "fuzz: no failures"
