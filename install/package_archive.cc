#include "install/package_archive.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "sys/path_safety.h"
#include "sys/stream_io.h"
#include "sys/string_utils.h"

namespace {

// A counted string whose count is checked before any byte is read: a run
// in the coded archive could otherwise make one name a gigabyte long.
std::string ReadName(Stream& stream, int64_t* total) {
  int32_t length = ReadInt32(stream);
  if (length > kMaxArchiveNameLength) {
    Throw<Exception>("File name too long in archive: " + std::to_string(length) +
                     " bytes, at most " + std::to_string(kMaxArchiveNameLength) + " are allowed");
  }
  if (length > 0 && (*total += length) > kMaxArchiveNameBytes) {
    Throw<Exception>("File names too long in archive: more than " +
                     std::to_string(kMaxArchiveNameBytes) + " bytes in all");
  }
  std::string name(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  if (!name.empty()) stream.ReadBuffer(&name[0], length);
  return name;
}

// Reads and drops count bytes; false when the stream ends first.
bool Skip(Stream& stream, int64_t count) {
  char buffer[1 << 14];
  while (count > 0) {
    auto want = static_cast<int32_t>(std::min<int64_t>(count, sizeof buffer));
    int32_t got = stream.Read(buffer, want);
    if (got <= 0) return false;
    count -= got;
  }
  return true;
}

// A field as ReadInt32 reads it; false when the stream ends inside it.
bool ReadField(Stream& stream, int32_t* value) {
  uint8_t bytes[4];
  for (int32_t have = 0; have < 4;) {
    int32_t got = stream.Read(bytes + have, 4 - have);
    if (got <= 0) return false;
    have += got;
  }
  *value = static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | uint32_t{bytes[1]} << 8 |
                                uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24);
  return true;
}

}  // namespace

void ReadFileList(StringList& list, Stream& stream) {
  int32_t count = ReadInt32(stream);
  if (count > kMaxArchiveFiles) {
    Throw<Exception>("Too many files in archive: " + std::to_string(count) + ", at most " +
                     std::to_string(kMaxArchiveFiles) + " are allowed");
  }
  int64_t total = 0;
  for (int32_t i = 0; i < count; ++i) {
    std::string name = ReadName(stream, &total);
    std::string reason = UnsafeRelativePathReason(name);
    if (!reason.empty()) {
      Throw<Exception>("Unsafe file name in archive: \"" + ShortForMessage(name) + "\" (" + reason +
                       ")");
    }
    list.push_back(std::move(name));
  }
  const std::string clash = NameClashReason(list);
  if (!clash.empty()) Throw<Exception>("Unsafe file names in archive: " + clash);
}

int32_t ReadBodySize(Stream& archive) {
  int32_t size = ReadInt32(archive);
  if (size < 0) Throw<Exception>("Invalid file size in archive: " + std::to_string(size));
  return size;
}

bool IsExactLayout(Stream& decoded) {
  int32_t count = 0;
  if (!ReadField(decoded, &count) || count > kMaxArchiveFiles) return false;
  for (int32_t i = 0; i < count; ++i) {
    int32_t length = 0;
    if (!ReadField(decoded, &length) || length > kMaxArchiveNameLength) return false;
    if (!Skip(decoded, std::max(length, 0))) return false;
  }
  for (int32_t i = 0; i < count; ++i) {
    int32_t size = 0;
    if (!ReadField(decoded, &size) || size < 0 || !Skip(decoded, size)) return false;
  }
  char after;
  return decoded.Read(&after, 1) == 0;
}

void ReadBody(Stream& archive, Stream& file, std::vector<char>& piece) {
  const int32_t size = ReadBodySize(archive);
  // Pieces of up to 1 MiB: a file stream passes pieces that large straight
  // to the system, so a large body takes few writes.
  constexpr int32_t kPiece = 1 << 20;
  const auto wanted = static_cast<size_t>(std::min(size, kPiece));
  if (piece.size() < wanted) piece.resize(wanted);
  for (int32_t left = size; left > 0;) {
    const int32_t n = std::min(left, kPiece);
    archive.ReadBuffer(piece.data(), n);
    file.WriteBuffer(piece.data(), n);
    left -= n;
  }
}

void ReadBody(Stream& archive, Stream& file) {
  std::vector<char> piece;
  ReadBody(archive, file, piece);
}
