#include "stream/stated_size.h"

#include <zstd.h>

#include <cstdint>

#include "platform/file_stream.h"
#include "stream/archive_coding.h"

int64_t StatedDecodedSize(const std::string& path) {
  // ZSTD_FRAMEHEADERSIZE_MAX, which the library shows only to static links.
  constexpr int32_t kLongestHeader = 18;
  std::string head(kLongestHeader, '\0');
  FileStream file(path, FileMode::kOpenRead);
  int32_t got = 0;
  for (int32_t n; got < kLongestHeader && (n = file.Read(&head[got], kLongestHeader - got)) > 0;) {
    got += n;
  }
  head.resize(static_cast<size_t>(got));
  if (CodingOfHead(head) != ArchiveCoding::kZstd) return -1;
  const unsigned long long size = ZSTD_getFrameContentSize(head.data(), head.size());
  if (size == ZSTD_CONTENTSIZE_UNKNOWN || size == ZSTD_CONTENTSIZE_ERROR || size > INT64_MAX) {
    return -1;
  }
  return static_cast<int64_t>(size);
}
