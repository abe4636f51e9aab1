#!/usr/bin/env bash
# Builds everything and runs all tests: native first, then the Windows
# tests under Wine (each test program in a fresh WINEPREFIX; the end-to-end
# tests drive the real window under Xvfb).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" || exit 1
"$root/scripts/build.sh" || exit 1

passed=0 failed=0
run_ctest() {  # build folder
  local log
  log=$(mktemp)
  echo "== tests: $1"
  ctest --test-dir "$root/build/$1" --output-on-failure -j "${JOBS:-2}" 2>&1 | tee "$log"
  local line total bad
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -1)
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.*passed, ([0-9]+) tests failed.*/\1/' <<<"$line")
  rm -f "$log"
  if [ -z "$line" ]; then
    failed=$((failed + 1))
    return
  fi
  passed=$((passed + total - bad))
  failed=$((failed + bad))
}
run_ctest native
run_ctest win64
echo "Summary: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
