#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the fuzz targets
# (clang and its sanitizer runtime) need, when missing; the signing tests
# sign with osslsigncode and a certificate made by openssl; scripts/release.sh
# packs the Windows tools with zip (its test unpacks them with unzip).
# Quick when everything is there: it only asks dpkg. Recommended packages
# come along on purpose: Wine needs its fonts, ImageMagick its text fonts.
# fonts-wine is named too: without its Marlett (which tests/e2e/lib.sh links
# into each new Wine prefix), window frames show letters where their
# symbols belong.
set -euo pipefail
packages=(
  cmake g++ make googletest libgtest-dev libbenchmark-dev
  libzstd-dev liblzma-dev dpkg-dev
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  wine wine64 fonts-wine xvfb xauth xdotool imagemagick x11-utils
  clang libclang-rt-dev
  osslsigncode openssl
  zip unzip
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  # Another package manager at work (an unattended upgrade, a second
  # session) holds the lock for a while: wait for it rather than fail.
  wait_lock=(-o DPkg::Lock::Timeout=${APT_LOCK_TIMEOUT:-900})
  $sudo apt-get "${wait_lock[@]}" update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get "${wait_lock[@]}" install -y -qq "${missing[@]}" >/dev/null
fi
"$(dirname "$0")/fetch-zstd-source.sh"
"$(dirname "$0")/fetch-xz-source.sh"
