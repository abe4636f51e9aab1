#!/usr/bin/env bash
# Runs scripts/release.sh and checks the packages as a publisher gets them,
# outside the source and build trees:
#   - the Linux tarball, unpacked into an empty folder: its mkpkg needs no
#     library beyond the C library, says the project's version, and builds
#     the sample medium with the setup program it finds in share/; alone,
#     without its programs, it names where it looked and --setup;
#   - a per-user description (scope = user) gets the per-user program from
#     share/, and mkpkg says so;
#   - the setup programs carry the project's version in their resources,
#     the per-user ones a manifest that asks for no administrator;
#   - the zip holds mkpkg.exe, the four setup programs beside it and the
#     sample;
#   - the .deb, listed and unpacked with dpkg-deb: its mkpkg in usr/bin/
#     finds the programs in usr/share/setup-tools/;
#   - SHA256SUMS matches the three;
#   - under Wine (one prefix, booted here): a bundle made by the tarball's
#     mkpkg installs quietly, and the zip's mkpkg.exe builds a medium from
#     a Windows path that installs quietly.
#
#   release_test.sh SOURCE_DIR VERSION
#
# The release programs' build folders (build/release-x64, -x86) are
# shared with scripts/build.sh, so after a full build only the release
# mkpkg programs are compiled.
set -uo pipefail
root=$1 version=$2
work=$(mktemp -d /tmp/release-test.XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
cleanup() {
  [ ! -d "$WINEPREFIX" ] || wineserver -k >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

DIST_DIR=$work/dist "$root/scripts/release.sh" || { echo "FAIL: scripts/release.sh" >&2; exit 1; }
dist=$work/dist name=setup-tools-$version
tarball=$dist/$name-linux-x86_64.tar.gz zipfile=$dist/$name-windows-x64.zip
deb=$dist/setup-tools_${version}_amd64.deb
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match"
grep -qF "$(basename "$deb")" "$dist/SHA256SUMS" || fail "SHA256SUMS lacks the .deb"

# medium_from MKPKG SAMPLES OUT PROGRAM: MKPKG builds the sample medium
# into OUT, with PROGRAM as its setup.exe, and checks it.
medium_from() {
  local out
  if ! out=$(cd "$2" && "$1" medium sample.medium "$3" 2>&1); then
    fail "$1 medium: $out"
    return
  fi
  cmp -s "$3/setup.exe" "$4" || fail "$3/setup.exe is not $4"
  local ini
  for ini in setup.ini sampletools.ini "demo viewer.ini" logo.bmp; do
    [ -f "$3/$ini" ] || fail "$3 lacks $ini"
  done
  "$1" check "$3" >/dev/null 2>&1 || fail "$1 check $3 fails"
}

# The Linux tarball.
linux=$work/linux
mkdir "$linux"
tar -xzf "$tarball" -C "$linux" || fail "cannot unpack $tarball"
top=$linux/$name mkpkg=$linux/$name/bin/mkpkg
for f in bin/mkpkg share/setup-tools/setup-x64.exe share/setup-tools/setup-x86.exe \
  share/setup-tools/setup-user-x64.exe share/setup-tools/setup-user-x86.exe \
  samples/sample.medium README.md licenses/zstd.txt licenses/liblzma.txt; do
  [ -f "$top/$f" ] || fail "the tarball lacks $name/$f"
done
libraries=$(ldd "$mkpkg" | grep -vE 'linux-vdso|libc\.so|ld-linux' || true)
[ -z "$libraries" ] || fail "mkpkg needs more than the C library: $libraries"
"$mkpkg" --version | grep -qF "$version" || fail "mkpkg --version does not say $version"
medium_from "$mkpkg" "$top/samples" "$work/linux-medium" "$top/share/setup-tools/setup-x64.exe"
# A per-user medium: mkpkg takes the per-user program from share/ and says so.
sed -e 's/^\[setup\]$/[setup]\nscope = user/' -e 's/^dest = C:\\/dest = /' \
  "$top/samples/sample.medium" > "$top/samples/user.medium"
user_said=$(cd "$top/samples" && "$mkpkg" medium user.medium "$work/user-medium" 2>&1) ||
  fail "mkpkg medium of a per-user description: $user_said"
cmp -s "$work/user-medium/setup.exe" "$top/share/setup-tools/setup-user-x64.exe" ||
  fail "the per-user medium's setup.exe is not setup-user-x64.exe"
grep -qF "setup program for installations per user: $top/share/setup-tools/setup-user-x64.exe" \
  <<<"$user_said" || fail "mkpkg medium did not say which program: $user_said"

# mkpkg alone: the message names where it looked and the way out.
mkdir "$work/alone"
cp "$mkpkg" "$work/alone/mkpkg"
alone=$(cd "$top/samples" && "$work/alone/mkpkg" medium sample.medium "$work/alone-medium" 2>&1)
[ $? -ne 0 ] || fail "mkpkg without its setup programs built a medium"
for text in "$work/alone/setup-x64.exe" "$work/share/setup-tools/setup-x64.exe" "--setup PATH"; do
  grep -qF -- "$text" <<<"$alone" || fail "the message lacks '$text': $alone"
done

# The setup programs' version resources.
bash "$root/tests/resources/check_resources.sh" "$version" \
  "$top/share/setup-tools/setup-x64.exe" "$top/share/setup-tools/setup-x86.exe" \
  --user "$top/share/setup-tools/setup-user-x64.exe" "$top/share/setup-tools/setup-user-x86.exe" ||
  fail "the packed setup programs' resources"

# The Windows zip.
win=$work/windows
mkdir "$win"
unzip -q "$zipfile" -d "$win" || fail "cannot unpack $zipfile"
for f in mkpkg.exe setup-x64.exe setup-x86.exe setup-user-x64.exe setup-user-x86.exe \
  samples/sample.medium README.md licenses/zstd.txt licenses/liblzma.txt; do
  [ -f "$win/$name/$f" ] || fail "the zip lacks $name/$f"
done
head -c 2 "$win/$name/mkpkg.exe" | grep -q MZ || fail "mkpkg.exe is no Windows program"

# The .deb.
listing=$(dpkg-deb -c "$deb") || fail "dpkg-deb -c $deb"
for f in ./usr/bin/mkpkg ./usr/share/setup-tools/setup-x64.exe ./usr/share/setup-tools/setup-x86.exe \
  ./usr/share/setup-tools/setup-user-x64.exe ./usr/share/setup-tools/setup-user-x86.exe \
  ./usr/share/doc/setup-tools/samples/sample.medium ./usr/share/doc/setup-tools/copyright; do
  grep -qE " $f\$" <<<"$listing" || fail "the .deb lacks $f"
done
[ "$(dpkg-deb -f "$deb" Package)" = setup-tools ] || fail "the .deb's package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the .deb's version"
dpkg-deb -f "$deb" Depends | grep -qE '^libc6 \(>= [0-9.]+\)$' || fail "the .deb declares no libc6"
debroot=$work/deb
dpkg-deb -x "$deb" "$debroot" || fail "dpkg-deb -x $deb"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "the .deb names no maintainer"
# Debian's copyright file holds each licence text of what is linked in.
for text in "$debroot"/usr/share/doc/setup-tools/licenses/*.txt; do
  grep -qxF "== $(basename "$text" .txt)" "$debroot/usr/share/doc/setup-tools/copyright" &&
    grep -qxF "$(grep -m 1 . "$text")" "$debroot/usr/share/doc/setup-tools/copyright" ||
    fail "the .deb's copyright file lacks $(basename "$text")"
done
medium_from "$debroot/usr/bin/mkpkg" "$debroot/usr/share/doc/setup-tools/samples" \
  "$work/deb-medium" "$debroot/usr/share/setup-tools/setup-x64.exe"

# Under Wine. A Windows path to a file here: Wine's Z: drive is /.
win_path() { printf 'Z:%s' "${1//\//\\}"; }
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
"$wine" wineboot -i >/dev/null 2>&1
wineserver -w
drive_c=$WINEPREFIX/drive_c
# quiet_install PROGRAM FOLDER APP FILE SAMPLE_FILE: PROGRAM /quiet installs
# APP into C:\FOLDER, where FILE then is the sample's SAMPLE_FILE.
quiet_install() {
  "$wine" "$1" /quiet "/app=$3" "/dir=C:\\$2" "/log=C:\\$2.log"
  local status=$?
  wineserver -w
  [ "$status" -eq 0 ] || fail "$1 /quiet: status $status: $(cat "$drive_c/$2.log" 2>/dev/null)"
  cmp -s "$drive_c/$2/$4" "$top/samples/$5" || fail "$1 did not install $4"
}
"$mkpkg" bundle "$work/linux-medium" "$work/Setup.exe" >/dev/null || fail "mkpkg bundle"
quiet_install "$work/Setup.exe" FromBundle sampletools readme.txt sampletools/readme.txt
zip_medium=$work/zip-medium
(cd "$win/$name/samples" && "$wine" "$win/$name/mkpkg.exe" medium \
  "$(win_path "$win/$name/samples/sample.medium")" "$(win_path "$zip_medium")" >/dev/null)
status=$?
wineserver -w
if [ "$status" -ne 0 ]; then
  fail "mkpkg.exe medium under Wine: status $status"
else
  cmp -s "$zip_medium/setup.exe" "$win/$name/setup-x64.exe" ||
    fail "mkpkg.exe did not put the setup program beside it on the medium"
  quiet_install "$zip_medium/setup.exe" FromZip "demo viewer" viewer.txt demoviewer/viewer.txt
fi

[ "$failures" -eq 0 ] && echo "release packages: all checks passed"
[ "$failures" -eq 0 ]
