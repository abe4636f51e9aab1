#include "sys/stream_io.h"

#include <algorithm>

int32_t ReadInt32(Stream& stream) {
  unsigned char bytes[4];
  stream.ReadBuffer(bytes, 4);
  uint32_t value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                   static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  return static_cast<int32_t>(value);
}

void WriteInt32(Stream& stream, int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  unsigned char bytes[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                            static_cast<unsigned char>(v >> 16),
                            static_cast<unsigned char>(v >> 24)};
  stream.WriteBuffer(bytes, 4);
}

std::string ReadCountedString(Stream& stream) {
  int32_t count = ReadInt32(stream);
  std::string text;
  // Read in bounded pieces: a damaged count must not allocate gigabytes
  // before the stream turns out to be short.
  constexpr int32_t kPiece = 64 * 1024;
  while (count > 0) {
    int32_t n = std::min(count, kPiece);
    size_t old = text.size();
    text.resize(old + static_cast<size_t>(n));
    stream.ReadBuffer(&text[old], n);
    count -= n;
  }
  return text;
}

void WriteCountedString(Stream& stream, const std::string& text) {
  WriteInt32(stream, static_cast<int32_t>(text.size()));
  stream.WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
}

void WriteTextLine(const std::string& text, Stream& stream) {
  stream.WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
  stream.WriteBuffer("\r\n", 2);
}
