// SHA-256 (FIPS 180-4), for the checksums of archives and bundles. Plain and
// portable; fed in pieces of any size.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class Sha256 {
 public:
  using Digest = std::array<uint8_t, 32>;

  Sha256();
  void Update(const void* data, size_t size);
  // The digest of everything fed so far. Call once; Update after it is an
  // error of the caller.
  Digest Finish();

  // The digest of one block of bytes.
  static Digest Of(const void* data, size_t size);
  // Lower-case hexadecimal, for messages and tests.
  static std::string Hex(const Digest& digest);

 private:
  void Compress(const uint8_t* block);

  std::array<uint32_t, 8> state_;
  std::array<uint8_t, 64> buffer_;
  size_t buffered_ = 0;
  uint64_t total_ = 0;  // bytes fed
};
