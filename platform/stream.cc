#include "platform/stream.h"

#include <algorithm>
#include <vector>

#include "platform/errors.h"

void Stream::ReadBuffer(void* buffer, int32_t count) {
  if (count != 0 && Read(buffer, count) != count) throw EReadError();
}

void Stream::WriteBuffer(const void* buffer, int32_t count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError();
}

int64_t Stream::CopyFrom(Stream& source, int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  constexpr int64_t kChunk = 64 * 1024;
  std::vector<char> chunk(static_cast<size_t>(std::min(count, kChunk) > 0 ? std::min(count, kChunk) : 0));
  int64_t left = count;
  while (left > 0) {
    int32_t n = static_cast<int32_t>(std::min(left, kChunk));
    source.ReadBuffer(chunk.data(), n);
    WriteBuffer(chunk.data(), n);
    left -= n;
  }
  return count;
}

int64_t Stream::Position() { return Seek(0, SeekOrigin::kCurrent); }

void Stream::SetPosition(int64_t position) { Seek(position, SeekOrigin::kBeginning); }

int64_t Stream::Size() {
  int64_t here = Seek(0, SeekOrigin::kCurrent);
  int64_t end = Seek(0, SeekOrigin::kEnd);
  Seek(here, SeekOrigin::kBeginning);
  return end;
}
