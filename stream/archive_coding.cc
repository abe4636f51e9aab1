/*
 * Tells an archive's coding from its first bytes and builds the matching decoder. The bytes read
 * for the test are put back in front of the source through a PrefixedStream, so the decoder sees
 * the archive from its start. Whatever matches neither magic number, an empty source included, is
 * taken as run-length.
 */
#include "stream/archive_coding.h"

#include "platform/file_stream.h"
#include "stream/lzma_decode_filter.h"
#include "stream/prefixed_stream.h"
#include "stream/zstd_decode_filter.h"

namespace {

// The size is passed explicitly because the LZMA magic ends in a zero byte, which a comparison of
// C strings would not cover.
bool BeginsWith(const std::string& head, const char* magic, size_t size) {
  return head.size() >= size && head.compare(0, size, magic, size) == 0;
}

}  // namespace

ArchiveCoding CodingOfHead(const std::string& head) {
  if (BeginsWith(head, kZstdMagic, kZstdMagicSize)) return ArchiveCoding::kZstd;
  if (BeginsWith(head, kLzmaMagic, kLzmaMagicSize)) return ArchiveCoding::kLzma;
  return ArchiveCoding::kRunLength;
}

namespace {

// The first bytes of source, as many as the magic number has or fewer at
// its end.
std::string ReadMagic(Stream& source) {
  std::string head(kLongestMagicSize, '\0');
  size_t got = 0;
  // A read may deliver less than asked: after 4 of 6 bytes, the next asks for 2 at offset 4.
  while (got < head.size()) {
    int32_t n = source.Read(&head[got], static_cast<int32_t>(head.size() - got));
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  // Drops the unread zeros: left in, they would be replayed to the decoder as archive data.
  head.resize(got);
  return head;
}

}  // namespace

ArchiveCoding CodingOfFile(const std::string& path) {
  FileStream file(path, FileMode::kOpenRead);
  return CodingOfHead(ReadMagic(file));
}

std::unique_ptr<MyStreamFilter> OpenArchiveDecoder(std::unique_ptr<Stream> source) {
  std::string head = ReadMagic(*source);
  // Must come before head is moved away in the next statement.
  const ArchiveCoding coding = CodingOfHead(head);
  auto replayed = std::make_unique<PrefixedStream>(std::move(head), std::move(source));
  switch (coding) {
    case ArchiveCoding::kZstd:
      return std::make_unique<ZstdDecodeFilter>(std::move(replayed));
    case ArchiveCoding::kLzma:
      return std::make_unique<LzmaDecodeFilter>(std::move(replayed));
    case ArchiveCoding::kRunLength:
      break;
  }
  return std::make_unique<RLEdecodeFilter>(std::move(replayed));
}

std::unique_ptr<MyStreamFilter> OpenArchiveFile(const std::string& path) {
  return OpenArchiveDecoder(std::make_unique<FileStream>(path, FileMode::kOpenRead));
}

const char* CodingName(ArchiveCoding coding) {
  switch (coding) {
    case ArchiveCoding::kZstd:
      return "Zstandard";
    case ArchiveCoding::kLzma:
      return "LZMA";
    case ArchiveCoding::kRunLength:
      break;
  }
  return "run-length";
}
