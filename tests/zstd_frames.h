// Zstandard frames for tests, made with the library itself.
#pragma once

#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>

#include <cstdint>
#include <string>

// One frame of plain at level 3, with its content checksum unless told
// otherwise; the frame names its content size.
inline std::string ZstdFrame(const std::string& plain, bool checksum = true) {
  ZSTD_CCtx* context = ZSTD_createCCtx();
  ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, 3);
  ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, checksum ? 1 : 0);
  std::string out(ZSTD_compressBound(plain.size()), '\0');
  size_t n = ZSTD_compress2(context, &out[0], out.size(), plain.data(), plain.size());
  ZSTD_freeCCtx(context);
  out.resize(ZSTD_isError(n) ? 0 : n);
  return out;
}

// An empty frame that asks for a window of 2^10 * (1 + mantissa / 8) *
// 2^exponent bytes, written out by hand: magic, a descriptor with the
// checksum flag alone, the window byte, one empty last raw block, and the
// checksum of no bytes (the low half of XXH64 of nothing, EF46DB37 51D8E999).
inline std::string EmptyFrameWithWindow(int exponent, int mantissa = 0) {
  std::string frame("\x28\xB5\x2F\xFD\x04", 5);
  frame += static_cast<char>(exponent << 3 | mantissa);
  frame += std::string("\x01\x00\x00", 3);
  frame += std::string("\x99\xE9\xD8\x51", 4);
  return frame;
}

// The start of a frame that states content_size in its header (8 bytes,
// with a window of 1 MiB) and holds plain as one raw block that is not the
// last: a reader learns the stated size and gets plain, and sees the frame
// fall short of its statement only when it reads on.
inline std::string FrameStatingSize(const std::string& plain, uint64_t content_size) {
  std::string frame("\x28\xB5\x2F\xFD\xC4\x50", 6);
  for (int i = 0; i < 8; ++i) frame += static_cast<char>((content_size >> (8 * i)) & 0xFF);
  const uint32_t block = static_cast<uint32_t>(plain.size()) << 3;  // raw, not last
  for (int i = 0; i < 3; ++i) frame += static_cast<char>((block >> (8 * i)) & 0xFF);
  return frame + plain;
}
