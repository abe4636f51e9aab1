#include "tools/mkpkg/package_writer.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "install/archive_checksum.h"
#include "install/package_archive.h"
#include "platform/errors.h"
#include "platform/file_stream.h"
#include "platform/host_files.h"
#include "sys/path_utils.h"
#include "sys/stream_io.h"
#include "tools/mkpkg/lzma_encoder.h"
#include "tools/mkpkg/rle_encoder.h"
#include "tools/mkpkg/zstd_encoder.h"
#include "tools/mkpkg/zstd_storing_stream.h"

namespace {

constexpr int64_t kChunk = 1 << 20;

std::vector<int32_t> BodySizes(const std::string& root, const std::vector<std::string>& names) {
  std::vector<int32_t> sizes;
  for (const std::string& name : names) {
    FileStream file(HostSpelling(JoinPath(root, name)), FileMode::kOpenRead);
    int64_t size = file.Size();
    if (size > std::numeric_limits<int32_t>::max()) {
      throw Exception("File too large for a package archive: " + name + " (" +
                      std::to_string(size) + " bytes; at most 2147483647)");
    }
    sizes.push_back(static_cast<int32_t>(size));
  }
  return sizes;
}

// now: the size found, or -1 when the file held more than before.
Exception ChangedWhilePacked(const std::string& path, int64_t before, int64_t now) {
  return Exception(path + " changed its size while it was packed (" + std::to_string(before) +
                   " bytes at first, " + (now < 0 ? "more" : std::to_string(now)) +
                   " now); pack it again when nothing writes to it");
}

// The layout's bytes, into any coding stream. table_names are the names as
// the name table stores them; names are the files' own.
void WriteLayout(const std::string& root, const std::vector<std::string>& names,
                 const std::vector<std::string>& table_names, const std::vector<int32_t>& sizes,
                 Stream& encoder, const PackProgress& progress, int64_t total) {
  WriteInt32(encoder, static_cast<int32_t>(names.size()));
  for (const std::string& name : table_names) WriteCountedString(encoder, name);
  int64_t done = 0;
  for (size_t k = 0; k < names.size(); ++k) {
    const std::string path = HostSpelling(JoinPath(root, names[k]));
    FileStream file(path, FileMode::kOpenRead);
    WriteInt32(encoder, sizes[k]);
    // Exactly the size recorded before, in chunks: the size field is
    // written already, and a Zstandard frame has its content size.
    for (int64_t left = sizes[k]; left > 0;) {
      int64_t n = std::min(left, kChunk);
      try {
        encoder.CopyFrom(file, n);
      } catch (const EReadError&) {
        // The file ended early: it shrank.
        throw ChangedWhilePacked(path, sizes[k], file.Size());
      }
      left -= n;
      done += n;
      if (progress) progress(done, total);
    }
    // A file that grew would be cut to its first size without a word. A
    // byte more to read shows it also where the size says nothing (files
    // of /proc tell a size of 0).
    char more;
    if (file.Read(&more, 1) > 0) throw ChangedWhilePacked(path, sizes[k], -1);
  }
}

// Every byte of the decoded layout: the count, the counted names, each
// body with its size.
int64_t LayoutSize(const std::vector<std::string>& names, int64_t body_bytes) {
  int64_t size = 4 + body_bytes;
  for (const std::string& name : names) size += 4 + static_cast<int64_t>(name.size()) + 4;
  return size;
}

}  // namespace

std::string DescribeCoding(const PackCoding& coding) {
  if (coding.coding == ArchiveCoding::kRunLength) return "run-length";
  return std::string(CodingName(coding.coding)) + ", level " + std::to_string(coding.level);
}

void WritePackage(const std::string& root, const std::vector<std::string>& names, Stream& coded,
                  const PackProgress& progress, const PackCoding& coding,
                  const std::vector<std::string>* stored_names) {
  if (stored_names && stored_names->size() != names.size()) {
    throw Exception("Internal error: a stored name for every file is needed");
  }
  const std::vector<std::string>& table_names = stored_names ? *stored_names : names;
  // What the installer's reader refuses is never written.
  if (names.size() > static_cast<size_t>(kMaxArchiveFiles)) {
    throw Exception("Too many files for a package archive: " + std::to_string(names.size()) +
                    ", at most " + std::to_string(kMaxArchiveFiles) + " are allowed");
  }
  int64_t name_bytes = 0;
  for (const std::string& name : table_names) name_bytes += static_cast<int64_t>(name.size());
  if (name_bytes > kMaxArchiveNameBytes) {
    throw Exception("The names of the files take " + std::to_string(name_bytes) +
                    " bytes; a package archive holds at most " +
                    std::to_string(kMaxArchiveNameBytes));
  }
  std::vector<int32_t> sizes = BodySizes(root, names);
  int64_t total = 0;
  for (int32_t size : sizes) total += size;

  if (coding.coding == ArchiveCoding::kZstd) {
    ZstdEncodeOptions options;
    options.level = coding.level;
    options.content_size = LayoutSize(table_names, total);
    // Each stored file's size field goes with its body.
    int64_t stored = 0;
    const size_t first_stored = sizes.size() - std::min(coding.stored_last, sizes.size());
    for (size_t k = first_stored; k < sizes.size(); ++k) stored += 4 + int64_t{sizes[k]};
    if (stored > 0) {
      ZstdStoringStream encoder(coded, options, stored);
      WriteLayout(root, names, table_names, sizes, encoder, progress, total);
      encoder.Finish();
    } else {
      ZstdEncodeStream encoder(coded, options);
      WriteLayout(root, names, table_names, sizes, encoder, progress, total);
      encoder.Finish();
    }
  } else if (coding.coding == ArchiveCoding::kLzma) {
    LzmaEncodeOptions options;
    options.level = coding.level;
    options.content_size = LayoutSize(table_names, total);
    LzmaEncodeStream encoder(coded, options);
    WriteLayout(root, names, table_names, sizes, encoder, progress, total);
    encoder.Finish();
  } else {
    HashingStream hashed(coded);
    RleEncodeStream encoder(hashed);
    WriteLayout(root, names, table_names, sizes, encoder, progress, total);
    encoder.Finish();
    hashed.WriteChecksumPacket();
  }
  if (progress) progress(total, total);
}
