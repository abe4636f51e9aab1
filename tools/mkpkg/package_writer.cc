#include "tools/mkpkg/package_writer.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "install/archive_checksum.h"
#include "platform/errors.h"
#include "platform/file_stream.h"
#include "platform/host_files.h"
#include "sys/path_utils.h"
#include "sys/stream_io.h"
#include "tools/mkpkg/rle_encoder.h"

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

}  // namespace

void WritePackage(const std::string& root, const std::vector<std::string>& names, Stream& coded,
                  const PackProgress& progress, const std::vector<std::string>* stored_names) {
  if (stored_names && stored_names->size() != names.size()) {
    throw Exception("Internal error: a stored name for every file is needed");
  }
  if (names.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    throw Exception("Too many files for a package archive");
  }
  std::vector<int32_t> sizes = BodySizes(root, names);
  int64_t total = 0;
  for (int32_t size : sizes) total += size;

  HashingStream hashed(coded);
  RleEncodeStream encoder(hashed);
  WriteInt32(encoder, static_cast<int32_t>(names.size()));
  for (const std::string& name : stored_names ? *stored_names : names) {
    WriteCountedString(encoder, name);
  }
  int64_t done = 0;
  for (size_t k = 0; k < names.size(); ++k) {
    FileStream file(HostSpelling(JoinPath(root, names[k])), FileMode::kOpenRead);
    WriteInt32(encoder, sizes[k]);
    // Copy exactly the size recorded in the table, in chunks; a file that
    // shrank meanwhile fails with "Stream read error".
    for (int64_t left = sizes[k]; left > 0;) {
      int64_t n = std::min(left, kChunk);
      encoder.CopyFrom(file, n);
      left -= n;
      done += n;
      if (progress) progress(done, total);
    }
  }
  encoder.Finish();
  hashed.WriteChecksumPacket();
  if (progress) progress(total, total);
}
