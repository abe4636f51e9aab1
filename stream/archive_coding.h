// The three codings of a package archive, and the one place that tells them
// apart and opens the matching decoding stream. Every reader of archives
// (the installer, the single-file start, mkpkg) opens them here.
//
//   run-length  packets of stream/rle_packet.h, no header (the first coding)
//   Zstandard   one Zstandard frame with its content checksum, nothing
//               after it (stream/zstd_decode_filter.h)
//   LZMA        one .xz stream with its CRC-64 check, nothing after it
//               (stream/lzma_decode_filter.h)
//
// All decode to the same layout (install/package_archive.h). A Zstandard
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
//
// An LZMA archive begins with the .xz magic FD 37 7A 58 5A 00, and no
// run-length archive that the installer accepted ever did: read as
// run-length packets, FD is a repeat packet of 125 bytes of its next byte,
// 37, so the file count would be 0x37373737 = 926,365,495, above
// kMaxArchiveFiles; ReadFileList refuses every such archive, empty or not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/stream.h"
#include "stream/stream_rle.h"

enum class ArchiveCoding { kRunLength, kZstd, kLzma };

inline constexpr char kZstdMagic[5] = "\x28\xB5\x2F\xFD";
inline constexpr size_t kZstdMagicSize = 4;
inline constexpr char kLzmaMagic[7] = "\xFD" "7zXZ\0";
inline constexpr size_t kLzmaMagicSize = 6;
// The longest magic: what a reader reads to tell the codings apart.
inline constexpr size_t kLongestMagicSize = kLzmaMagicSize;

// The coding of an archive whose first bytes are head (a head shorter than
// a magic number is run-length: no frame or stream is that short).
ArchiveCoding CodingOfHead(const std::string& head);

// True for the codings that check themselves while they are decoded
// (Zstandard and LZMA); a run-length archive carries a checksum packet.
inline bool ChecksItself(ArchiveCoding coding) { return coding != ArchiveCoding::kRunLength; }

// The coding of the archive file at path, from its first bytes ("Cannot
// open file %s" when it cannot be opened). The file is closed again.
ArchiveCoding CodingOfFile(const std::string& path);

// Reads the first bytes of source and returns the decoding stream of its
// coding, which owns source. Nothing is read beyond the magic number.
std::unique_ptr<MyStreamFilter> OpenArchiveDecoder(std::unique_ptr<Stream> source);

// The same for an archive file ("Cannot open file %s" when it cannot be
// opened).
std::unique_ptr<MyStreamFilter> OpenArchiveFile(const std::string& path);

// "run-length", "Zstandard" or "LZMA", for messages.
const char* CodingName(ArchiveCoding coding);
