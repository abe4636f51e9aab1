// The two codings of a package archive, and the one place that tells them
// apart and opens the matching decoding stream. Every reader of archives
// (the installer, the single-file start, mkpkg) opens them here.
//
//   run-length  packets of stream/rle_packet.h, no header (the first coding)
//   Zstandard   one Zstandard frame with its content checksum, nothing
//               after it (stream/zstd_decode_filter.h)
//
// Both decode to the same layout (install/package_archive.h). A Zstandard
// archive begins with the frame's magic number 28 B5 2F FD; a run-length
// archive that the installer accepts with any file in it never does:
//
//   Read as run-length packets, 28 is a literal packet of 40 bytes, so the
//   decoded stream begins B5 2F FD x, x being the file's fifth byte. Those
//   four bytes are the file count, 0xx FD 2F B5 little-endian: for x below
//   0x80 it is at least 0x00FD2FB5 = 16,592,821, above kMaxArchiveFiles
//   (1,000,000), so ReadFileList refuses the archive; for x of 0x80 or more
//   the count is negative, which the layout reads as an archive without
//   files. So the only run-length archives that begin with the magic and
//   were accepted are empty ones, with a forged first packet that mkpkg
//   never writes (its count is never negative); read as Zstandard now,
//   they are refused as damaged instead of installing nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/stream.h"
#include "stream/stream_rle.h"

enum class ArchiveCoding { kRunLength, kZstd };

inline constexpr char kZstdMagic[5] = "\x28\xB5\x2F\xFD";
inline constexpr size_t kZstdMagicSize = 4;

// The coding of an archive whose first bytes are head (fewer than 4 bytes
// are run-length: no Zstandard frame is that short).
ArchiveCoding CodingOfHead(const std::string& head);

// The coding of the archive file at path, from its first bytes ("Cannot
// open file %s" when it cannot be opened). The file is closed again.
ArchiveCoding CodingOfFile(const std::string& path);

// Reads the first bytes of source and returns the decoding stream of its
// coding, which owns source. Nothing is read beyond the magic number.
std::unique_ptr<MyStreamFilter> OpenArchiveDecoder(std::unique_ptr<Stream> source);

// The same for an archive file ("Cannot open file %s" when it cannot be
// opened).
std::unique_ptr<MyStreamFilter> OpenArchiveFile(const std::string& path);

// "run-length" or "Zstandard", for messages.
const char* CodingName(ArchiveCoding coding);
