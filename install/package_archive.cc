#include "install/package_archive.h"

#include <string>

#include "platform/errors.h"
#include "sys/path_safety.h"
#include "sys/stream_io.h"

void ReadFileList(StringList& list, Stream& stream) {
  int32_t count = ReadInt32(stream);
  for (int32_t i = 0; i < count; ++i) {
    std::string name = ReadCountedString(stream);
    std::string reason = UnsafeRelativePathReason(name);
    if (!reason.empty()) {
      throw Exception("Unsafe file name in archive: \"" + name + "\" (" + reason + ")");
    }
    list.push_back(std::move(name));
  }
}

int32_t ReadBodySize(Stream& archive) {
  int32_t size = ReadInt32(archive);
  if (size < 0) throw Exception("Invalid file size in archive: " + std::to_string(size));
  return size;
}

void ReadBody(Stream& archive, Stream& file) {
  int32_t size = ReadBodySize(archive);
  // CopyFrom with a count of 0 would rewind the source and copy its Size.
  if (size > 0) file.CopyFrom(archive, size);
}
