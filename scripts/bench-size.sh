#!/usr/bin/env bash
# The size of the release programs and what it is made of: builds them
# (scripts/build-release.sh) and sums the link map of each
# (build/release-ARCH/setup.map) by output section and by library.
#
#   scripts/bench-size.sh [x64] [x86]        default: both
#
# With link-time optimisation, the program's own code and the Zstandard
# decoder show as the ltrans objects of the link.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
arches=("$@")
[ ${#arches[@]} -gt 0 ] || arches=(x64 x86)
JOBS=${JOBS:-2} "$root/scripts/build-release.sh" "${arches[@]}" >/dev/null
for arch in "${arches[@]}"; do
  echo "== build/release/setup-$arch.exe: $(stat -c %s "$root/build/release/setup-$arch.exe") bytes"
  python3 - "$root/build/release-$arch/setup.map" <<'PY'
import collections, re, sys
by_section, by_library = collections.Counter(), collections.Counter()
started, pending, section = False, None, None
for line in open(sys.argv[1], errors="replace"):
    if line.startswith("Linker script and memory map"):
        started = True
        continue
    if not started:
        continue
    m = re.match(r"^(\.\S+)\s+0x[0-9a-f]+\s+0x[0-9a-f]+", line)
    if m:
        section = m.group(1)
        continue
    m = re.match(r"^ (\S+)\s*$", line)
    if m:
        pending = m.group(1)
        continue
    m = re.match(r"^ (\S+)?\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(\S.*)$", line)
    if m and (m.group(1) or pending):
        pending = None
        size = int(m.group(2), 16)
        library = re.sub(r"\(.*\)$", "", m.group(3).strip()).split("/")[-1]
        library = re.sub(r"^cc\w+\.(ltrans)\d+\.ltrans\.o$", r"\1 (our code and the decoder)", library)
        by_section[section] += size
        by_library[library] += size
print("   by section: " + ", ".join(f"{s} {n}" for s, n in by_section.most_common() if n >= 512))
for library, n in by_library.most_common(10):
    print(f"   {n:8} {library}")
PY
done
