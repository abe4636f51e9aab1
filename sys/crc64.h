// CRC-64 (the ECMA-182 polynomial, reflected, as in the XZ format: initial
// value and final XOR all ones), for the checksums of archives and bundles.
// It finds every change of up to 64 bits in a row for certain, and any
// other damage but for a chance of 2^-64, at memory speed rather than at a
// cryptographic hash's (8 bytes per step through eight tables).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class Crc64 {
 public:
  // The value, least significant byte first, as it is stored in files.
  using Digest = std::array<uint8_t, 8>;

  void Update(const void* data, size_t size);
  Digest Finish() const;
  uint64_t value() const { return ~crc_; }

  static Digest Of(const void* data, size_t size);

 private:
  uint64_t crc_ = ~uint64_t{0};
};
