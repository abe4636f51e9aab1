#!/usr/bin/env bash
# Usage: fetch-debian-source.sh SOURCE_PACKAGE FOLDER PROOF
# Fetches Debian's source package SOURCE_PACKAGE into build/deps/FOLDER
# (the Windows builds compile libraries from there; no copy of them lives
# in our tree). Quick when FOLDER/PROOF, a file of the unpacked source, is
# already there. scripts/fetch-zstd-source.sh and fetch-xz-source.sh call it.
#
# The source entry is derived from this machine's own apt sources: every
# enabled "deb" entry of /etc/apt/sources.list and /etc/apt/sources.list.d
# becomes a "deb-src" entry with the same address, suites, components and
# keyring, in a private apt configuration under build/deps/apt, so the
# system's apt setup is left as it is. apt checks what it fetches: the
# Release file must carry a valid signature from the entry's keyring, the
# Sources index must match the hash listed there, and the .dsc, .orig and
# .debian files must match the hashes listed in the index; dpkg-source then
# checks the files against the .dsc again while unpacking.
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 SOURCE_PACKAGE FOLDER PROOF" >&2; exit 2; }
package=$1 folder=$2 proof=$3
root=$(cd "$(dirname "$0")/.." && pwd)
deps=$root/build/deps
dest=$deps/$folder
[ -f "$dest/$proof" ] && exit 0

# Each package gets its own apt state, so two fetches never share lists.
apt_dir=$deps/apt-$folder
work=$deps/$folder-src
rm -rf "$apt_dir" "$work"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$apt_dir/sources.list.d" "$work"

# deb822 files: each stanza whose Types include deb, as deb-src.
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  awk 'BEGIN { RS = ""; ORS = "\n\n" }
       { keep = 0; out = ""
         n = split($0, lines, "\n")
         for (i = 1; i <= n; i++) {
           line = lines[i]
           if (line ~ /^#/) continue
           if (line ~ /^Types:/) {
             if (line ~ /[: ]deb( |$)/) keep = 1
             line = "Types: deb-src"
           }
           if (line ~ /^Enabled: *no/) keep = 0
           out = out line "\n"
         }
         if (keep) print out }' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
done
# One-line files: "deb ..." lines become "deb-src ...".
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
done

apt_options=(
  -o Dir::Etc::SourceList=/dev/null
  -o Dir::Etc::SourceParts="$apt_dir/sources.list.d"
  -o Dir::State::Lists="$apt_dir/lists"
  -o Dir::Cache::Archives="$apt_dir/archives"
  -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=
  -o APT::Sandbox::User="$(id -un)"
  -o Debug::NoLocking=1
)
apt-get "${apt_options[@]}" -qq update
# Newest version first; a mirror that lacks one version's files (a
# security update not mirrored) falls back to the next one.
versions=$(apt-cache "${apt_options[@]}" showsrc "$package" | sed -n 's/^Version: //p' | sort -urV)
fetched=""
for v in $versions; do
  if (cd "$work" && apt-get "${apt_options[@]}" -qq source "$package=$v" >/dev/null 2>&1); then
    fetched=$v
    break
  fi
  echo "$package $v could not be fetched; trying an older version" >&2
done
[ -n "$fetched" ] || { echo "no version of the $package source could be fetched" >&2; exit 1; }
unpacked=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -1)
[ -n "$unpacked" ] && [ -f "$unpacked/$proof" ] || { echo "$package source not unpacked" >&2; exit 1; }
mv "$unpacked" "$dest"
echo "$package source: $(basename "$(ls "$work"/*.dsc)") in $dest"
