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
    throw Exception("File name too long in archive: " + std::to_string(length) +
                    " bytes, at most " + std::to_string(kMaxArchiveNameLength) + " are allowed");
  }
  if (length > 0 && (*total += length) > kMaxArchiveNameBytes) {
    throw Exception("File names too long in archive: more than " +
                    std::to_string(kMaxArchiveNameBytes) + " bytes in all");
  }
  std::string name(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  if (!name.empty()) stream.ReadBuffer(&name[0], length);
  return name;
}

}  // namespace

void ReadFileList(StringList& list, Stream& stream) {
  int32_t count = ReadInt32(stream);
  if (count > kMaxArchiveFiles) {
    throw Exception("Too many files in archive: " + std::to_string(count) + ", at most " +
                    std::to_string(kMaxArchiveFiles) + " are allowed");
  }
  int64_t total = 0;
  for (int32_t i = 0; i < count; ++i) {
    std::string name = ReadName(stream, &total);
    std::string reason = UnsafeRelativePathReason(name);
    if (!reason.empty()) {
      throw Exception("Unsafe file name in archive: \"" + ShortForMessage(name) + "\" (" + reason +
                      ")");
    }
    list.push_back(std::move(name));
  }
  const std::string clash = NameClashReason(list);
  if (!clash.empty()) throw Exception("Unsafe file names in archive: " + clash);
}

int32_t ReadBodySize(Stream& archive) {
  int32_t size = ReadInt32(archive);
  if (size < 0) throw Exception("Invalid file size in archive: " + std::to_string(size));
  return size;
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
