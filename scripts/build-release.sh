#!/usr/bin/env bash
# Builds the small release programs that go on a medium and copies them to
# build/release/: setup-x64.exe (64-bit) and setup-x86.exe (32-bit), and
# their variants for per-user media, which ask for no administrator:
# setup-user-x64.exe and setup-user-x86.exe.
#
#   scripts/build-release.sh [x64] [x86] [--driver]
#
# Without an architecture both are built. Each has its build folder,
# build/release-x64 and build/release-x86 (Release: optimised for size,
# stripped). --driver also builds the 64-bit wizard_driver.exe beside the
# program, which the demo needs to take its screenshots.
# Environment: JOBS (default: the number of processors), BUILD_DIR (default:
# build/ in the source tree).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
jobs=${JOBS:-$(nproc)}
if command -v ccache >/dev/null; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi
arches=() driver=""
for a in "$@"; do
  case $a in
    x64 | x86) arches+=("$a") ;;
    --driver) driver=wizard_driver ;;
    *) echo "usage: $0 [x64] [x86] [--driver]" >&2; exit 2 ;;
  esac
done
[ ${#arches[@]} -gt 0 ] || arches=(x64 x86)

mkdir -p "$build/release"
for arch in "${arches[@]}"; do
  dir=$build/release-$arch
  toolchain=$root/cmake/toolchain-mingw64.cmake targets=(setup setup_user ${driver:+$driver})
  if [ "$arch" = x86 ]; then toolchain=$root/cmake/toolchain-mingw32.cmake targets=(setup setup_user); fi
  # Configured every time: a target added since the folder was first
  # configured is unknown to its makefiles until then.
  cmake -S "$root" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DSETUP_TESTS=OFF >"$build/release-$arch-configure.log" 2>&1 ||
    { cat "$build/release-$arch-configure.log" >&2; exit 1; }
  echo "== building release-$arch: ${targets[*]}"
  cmake --build "$dir" -j "$jobs" --target "${targets[@]}"
  for variant in setup setup-user; do
    cp "$dir/bin/$variant.exe" "$build/release/$variant-$arch.exe"
    echo "   $build/release/$variant-$arch.exe: $(stat -c %s "$build/release/$variant-$arch.exe") bytes"
  done
done
