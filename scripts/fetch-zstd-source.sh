#!/usr/bin/env bash
# Fetches Debian's source package of the Zstandard library into
# build/deps/zstd, checked as scripts/fetch-debian-source.sh explains.
set -euo pipefail
exec "$(dirname "$0")/fetch-debian-source.sh" libzstd zstd lib/zstd.h
