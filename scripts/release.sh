#!/usr/bin/env bash
# Builds the publisher's tools in release mode (no tests) and packs them
# into dist/:
#   setup-tools-VERSION-linux-x86_64.tar.gz  setup-tools-VERSION/bin/mkpkg,
#       the setup programs in share/setup-tools/ (where mkpkg looks)
#   setup-tools-VERSION-windows-x64.zip      setup-tools-VERSION/mkpkg.exe
#       with the setup programs beside it
#   setup-tools_VERSION_amd64.deb            /usr/bin/mkpkg, the setup
#       programs in /usr/share/setup-tools/, the rest in
#       /usr/share/doc/setup-tools/
#   SHA256SUMS                               of the three
# The setup programs are setup-x64.exe and setup-x86.exe, and their variants
# for per-user media, setup-user-x64.exe and setup-user-x86.exe.
# Each package also holds the sample description with its folders, the
# README and the licence texts of what is linked in.
#
#   scripts/release.sh
#
# VERSION is the project's version in CMakeLists.txt. The Linux mkpkg links
# its C++ runtime and Zstandard statically, so it runs on a stock Debian or
# Ubuntu; the Windows programs are static anyway.
# Environment: JOBS (default: the number of processors), BUILD_DIR (default:
# build/ in the source tree; the release programs' folders are shared with
# scripts/build.sh), DIST_DIR (default: dist/ in the source tree),
# DEB_MAINTAINER (the .deb's Maintainer field).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
dist=${DIST_DIR:-$root/dist}
jobs=${JOBS:-$(nproc)}
maintainer=${DEB_MAINTAINER:-Setup tools maintainers <setup-tools@localhost>}
if command -v ccache >/dev/null; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi

version=$(sed -nE 's/^project\(setup VERSION ([0-9.]+).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "release: no project version in CMakeLists.txt" >&2; exit 1; }
name=setup-tools-$version
# The packages' timestamps: the last commit's, so that a rebuild of the
# same commit packs the same bytes.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)}

echo "== release $version"
# The setup programs, and mkpkg.exe from the same 64-bit release folder.
JOBS=$jobs BUILD_DIR=$build "$root/scripts/build-release.sh" x64 x86
cmake --build "$build/release-x64" -j "$jobs" --target mkpkg
linux=$build/release-linux
if [ ! -f "$linux/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$linux" -DCMAKE_BUILD_TYPE=Release -DSETUP_TESTS=OFF \
    -DSETUP_STATIC_TOOLS=ON >"$build/release-linux-configure.log" 2>&1 ||
    { cat "$build/release-linux-configure.log" >&2; exit 1; }
fi
echo "== building release-linux: mkpkg"
cmake --build "$linux" -j "$jobs" --target mkpkg

mkpkg=$linux/bin/mkpkg mkpkg_exe=$build/release-x64/bin/mkpkg.exe
"$mkpkg" --version | grep -qF "$version" ||
  { echo "release: mkpkg --version does not say $version" >&2; exit 1; }
if ldd "$mkpkg" | grep -E 'libstdc\+\+|libgcc_s|libzstd|liblzma'; then
  echo "release: $mkpkg still needs the libraries above" >&2
  exit 1
fi

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$dist"

# docs DIR: the README, the sample and the licence texts.
docs() {
  mkdir -p "$1/licenses"
  cp "$root/README.md" "$1/"
  cp -r "$root/samples" "$1/"
  cp "$build/deps/zstd/LICENSE" "$1/licenses/zstd.txt"
  cp "$build/deps/xz/COPYING" "$1/licenses/liblzma.txt"
  cp /usr/share/doc/mingw-w64-common/copyright "$1/licenses/mingw-w64.txt"
  cp "$(ls -d /usr/share/doc/gcc-[0-9]*-base | sort -V | tail -1)/copyright" "$1/licenses/gcc-runtime.txt"
  [ ! -f "$root/LICENSE" ] || cp "$root/LICENSE" "$1/"
}
# copyright DIR: Debian's copyright file in DIR, made by docs: the
# project's LICENSE when the tree has one, then each licence text of what
# is linked in, under its name.
copyright() {
  {
    echo "setup-tools $version: the licences of what its programs are made of."
    if [ -f "$root/LICENSE" ]; then printf '\n== setup-tools\n\n'; cat "$root/LICENSE"; fi
    for text in "$1"/licenses/*.txt; do
      printf '\n== %s\n\n' "$(basename "$text" .txt)"
      cat "$text"
    done
  } >"$1/copyright"
}
# pack_tar DIR ARCHIVE: DIR's contents, owned by root, in name order.
pack_tar() {
  tar -C "$1" --sort=name --owner=0 --group=0 --numeric-owner \
    --mtime="@$SOURCE_DATE_EPOCH" -czf "$2" .
}

# The setup programs every package carries: both architectures, each for
# media for the machine and for one user (which asks for no administrator).
programs=()
for variant in setup setup-user; do
  for arch in x64 x86; do programs+=("$build/release/$variant-$arch.exe"); done
done

tarball=$name-linux-x86_64.tar.gz
mkdir -p "$stage/tar/$name/bin" "$stage/tar/$name/share/setup-tools"
install -m 755 "$mkpkg" "$stage/tar/$name/bin/mkpkg"
install -m 644 "${programs[@]}" "$stage/tar/$name/share/setup-tools/"
docs "$stage/tar/$name"
pack_tar "$stage/tar" "$dist/$tarball"

zipfile=$name-windows-x64.zip
mkdir -p "$stage/zip/$name"
install -m 755 "$mkpkg_exe" "$stage/zip/$name/mkpkg.exe"
install -m 644 "${programs[@]}" "$stage/zip/$name/"
docs "$stage/zip/$name"
find "$stage/zip" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
rm -f "$dist/$zipfile"
(cd "$stage/zip" && find "$name" | LC_ALL=C sort | zip -q -X -@ "$dist/$zipfile")

deb=setup-tools_${version}_amd64.deb
pkg=$stage/deb
mkdir -p "$pkg/DEBIAN" "$pkg/usr/bin" "$pkg/usr/share/setup-tools" "$pkg/usr/share/doc/setup-tools"
install -m 755 "$mkpkg" "$pkg/usr/bin/mkpkg"
install -m 644 "${programs[@]}" "$pkg/usr/share/setup-tools/"
docs "$pkg/usr/share/doc/setup-tools"
copyright "$pkg/usr/share/doc/setup-tools"
# Only the C library is shared: depend on the newest symbol version used.
glibc=$(objdump -T "$mkpkg" | grep -oE 'GLIBC_[0-9]+(\.[0-9]+)+' | sed 's/GLIBC_//' | sort -uV | tail -1)
cat >"$pkg/DEBIAN/control" <<EOF
Package: setup-tools
Version: $version
Architecture: amd64
Maintainer: $maintainer
Depends: libc6 (>= $glibc)
Section: devel
Priority: optional
Installed-Size: $(du -sk --exclude=DEBIAN "$pkg" | cut -f1)
Description: packer for media of the small Windows setup program
 mkpkg builds a distribution medium (setup.exe, setup.ini and package
 archives) or one self-contained setup program from a description of the
 applications to install. The 32- and 64-bit setup programs it puts on a
 medium come with it.
EOF
chmod -R u=rwX,go=rX "$pkg"
find "$pkg" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
dpkg-deb --root-owner-group -Zxz --build "$pkg" "$dist/$deb" >/dev/null

(cd "$dist" && sha256sum "$tarball" "$zipfile" "$deb" >SHA256SUMS)
echo "== $dist"
(cd "$dist" && ls -l "$tarball" "$zipfile" "$deb" SHA256SUMS)
