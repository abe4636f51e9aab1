#!/usr/bin/env python3
"""Does an x86 branch-address filter earn its keep before Zstandard?

For every PE file (starting with "MZ") below the given folders, the rel32
operand of each E8 (call) and E9 (jmp) byte whose top byte is 00 or FF is
turned into an absolute address (position + 5 + operand, kept to 25 bits
and sign-extended, so that the decoder sees the same condition and the
filter is reversible), as the usual x86 BCJ filters do. Both trees (as is,
filtered) are tarred and coded with `zstd -19 --long=27`; xz with and
without its own --x86 filter is the yardstick.

    scripts/bench-bcj.py FOLDER...     e.g. /usr/lib/x86_64-linux-gnu/wine

Only the first BCJ_MIB MiB of PE files by name (default 64) are taken.
"""
import io
import os
import re
import subprocess
import sys
import tarfile
import tempfile

CALL = re.compile(rb"[\xE8\xE9]")


def branch_filter(data: bytes) -> bytes:
    out = bytearray(data)
    i, n = 0, len(out) - 4
    while True:
        m = CALL.search(out, i)
        if not m or m.start() >= n:
            return bytes(out)
        p = m.start()
        top = out[p + 4]
        if top in (0x00, 0xFF):
            rel = int.from_bytes(out[p + 1:p + 5], "little")
            dest = (rel + p + 5) & 0x1FFFFFF
            if dest & 0x1000000:
                dest |= 0xFF000000
            out[p + 1:p + 5] = dest.to_bytes(4, "little")
            i = p + 5
        else:
            i = p + 1


def pe_files(folders):
    for folder in folders:
        for base, _, names in os.walk(folder):
            for name in sorted(names):
                path = os.path.join(base, name)
                if os.path.islink(path) or not os.path.isfile(path):
                    continue
                with open(path, "rb") as f:
                    if f.read(2) == b"MZ":
                        yield path


def size_of(cmd, data_path):
    with open(data_path, "rb") as f:
        out = subprocess.run(cmd, stdin=f, stdout=subprocess.PIPE, check=True).stdout
    return len(out)


def main():
    budget = int(os.environ.get("BCJ_MIB", "64")) << 20
    files = []
    for path in pe_files(sys.argv[1:]):
        budget -= os.path.getsize(path)
        if budget < 0:
            break
        files.append(path)
    with tempfile.TemporaryDirectory() as work:
        plain, filtered = os.path.join(work, "plain.tar"), os.path.join(work, "bcj.tar")
        with tarfile.open(plain, "w") as a, tarfile.open(filtered, "w") as b:
            for path in files:
                with open(path, "rb") as f:
                    data = f.read()
                a.add(path)
                info = a.gettarinfo(path)
                conv = branch_filter(data)
                info.size = len(conv)
                b.addfile(info, io.BytesIO(conv))
        total = os.path.getsize(plain)
        print(f"{len(files)} PE files, tar {total} bytes")
        zstd = ["zstd", "-q", "-19", "--long=27", "-T2", "-c"]
        a, b = size_of(zstd, plain), size_of(zstd, filtered)
        print(f"zstd -19 --long=27: {a} as is, {b} filtered ({100 * (b - a) / a:+.1f} %)")
        xz = ["xz", "-T2", "-c", "--lzma2=preset=9e"]
        c, d = size_of(xz, plain), size_of(["xz", "-T2", "-c", "--x86", "--lzma2=preset=9e"], plain)
        print(f"xz -9e: {c} as is, {d} with --x86 ({100 * (d - c) / c:+.1f} %)")


if __name__ == "__main__":
    main()
