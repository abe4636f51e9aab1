// The reference side of the fuzz targets: fields of our binary layouts read
// as plainly as possible, to compare the real readers against.
#pragma once

#include <cstdint>
#include <string>

// The little-endian 32-bit integer at bytes[at]; false when fewer than four
// bytes are left there.
inline bool PlainInt32(const std::string& bytes, size_t at, int32_t* value) {
  if (at > bytes.size() || bytes.size() - at < 4) return false;
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
  *value = static_cast<int32_t>(v);
  return true;
}
