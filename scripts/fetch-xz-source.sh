#!/usr/bin/env bash
# Fetches Debian's source package of xz-utils (liblzma) into build/deps/xz,
# checked as scripts/fetch-debian-source.sh explains; the Windows builds
# compile liblzma's decoder from there (cmake/lzma.cmake).
set -euo pipefail
exec "$(dirname "$0")/fetch-debian-source.sh" xz-utils xz src/liblzma/api/lzma.h
