// Writing a package archive: the file count, the name table and the bodies,
// coded on the way out in one of the two codings of stream/archive_coding.h
// (see install/package_archive.h for the layout the installer reads back).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/stream.h"
#include "stream/archive_coding.h"

// How an archive is coded. Zstandard is the default: one solid frame at the
// given level, with a long window within the reader's limit. LZMA is one
// .xz stream at the given preset (lzma_encoder.h).
struct PackCoding {
  static constexpr int kDefaultLevel = 19;
  ArchiveCoding coding = ArchiveCoding::kZstd;
  int level = kDefaultLevel;  // the Zstandard level or the LZMA preset
  // Zstandard only: the last stored_last files are already coded and go
  // into the frame as they are (zstd_storing_stream.h).
  size_t stored_last = 0;
};

// "Zstandard, level 19", "LZMA, level 9" or "run-length", for what mkpkg
// prints.
std::string DescribeCoding(const PackCoding& coding);

// Called after each chunk with the body bytes written so far and in all.
using PackProgress = std::function<void(int64_t done, int64_t total)>;

// Packs the files `names` (relative to root, '\' between folders) into
// `coded`, in the given order. Run-length archives are sealed with the
// checksum packet of install/archive_checksum.h; a Zstandard frame and an
// LZMA stream carry their own checks. File contents are streamed in bounded chunks. Raises
// Exception before anything is written when a file is larger than a body
// can be (2,147,483,647 bytes), or the files or their names are more than
// the installer reads (kMaxArchiveFiles, kMaxArchiveNameBytes); and while
// writing, naming the file, when a file's size changes from the one taken
// at the start (it grew or shrank while it was read):
//   <path> changed its size while it was packed (<n> bytes at first, <m> now); ...
// File errors ("Cannot open file %s") pass through. The caller closes
// `coded`. stored_names, when
// given (one per name, in the same order), are written to the name table
// instead of names: the names in the installer's code page.
void WritePackage(const std::string& root, const std::vector<std::string>& names, Stream& coded,
                  const PackProgress& progress = nullptr, const PackCoding& coding = PackCoding(),
                  const std::vector<std::string>* stored_names = nullptr);
