// The run-length format decoded the plainest way possible, as the oracle
// of the fuzz targets: packet after packet until the coded bytes end; an
// incomplete last packet yields nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "stream/rle_packet.h"

inline std::string ReferenceDecode(const uint8_t* coded, size_t size) {
  std::string out;
  size_t at = 0;
  while (at < size) {
    const size_t count = RleCount(coded[at]);
    if (IsRleRepeat(coded[at])) {
      if (size - at < 2) break;
      out.append(count, static_cast<char>(coded[at + 1]));
      at += 2;
    } else {
      if (size - at < 1 + count) break;
      out.append(reinterpret_cast<const char*>(coded + at + 1), count);
      at += 1 + count;
    }
  }
  return out;
}
