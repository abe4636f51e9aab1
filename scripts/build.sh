#!/usr/bin/env bash
# Builds every target: build/native (Linux: core, tools, tests,
# benchmarks), build/win64 (the Windows program and its tests) and the two
# small release programs for media, build/release/setup-x64.exe and
# setup-x86.exe (scripts/build-release.sh; the 32-bit one is built, not run).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-$(nproc)}
# A compiler cache makes rebuilds of other checkouts cheap where one is installed.
if command -v ccache >/dev/null; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi
configure() {  # folder, extra arguments
  local dir=$root/build/$1; shift
  [ -f "$dir/CMakeCache.txt" ] || cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}
configure native
# The end-to-end tests build their media with the native packer.
configure win64 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake" \
  -DSETUP_NATIVE_MKPKG="$root/build/native/bin/mkpkg"
for target in native win64; do
  echo "== building $target"
  cmake --build "$root/build/$target" -j "$jobs"
done
JOBS=$jobs "$root/scripts/build-release.sh" x64 x86
