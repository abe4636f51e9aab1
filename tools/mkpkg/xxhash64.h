// XXH64, the 64-bit hash whose low 32 bits a Zstandard frame carries as its
// content checksum, computed incrementally over bytes given in any pieces.
// Needed where mkpkg writes a frame's blocks itself (zstd_storing_stream.h):
// the library's own copy is internal to it.
#pragma once

#include <cstddef>
#include <cstdint>

class Xxh64 {
 public:
  // The hash a Zstandard frame uses starts from zero.
  Xxh64();
  void Update(const void* data, size_t size);
  // The hash of every byte given so far; more may follow.
  uint64_t Digest() const;

 private:
  uint64_t lanes_[4];
  uint64_t total_ = 0;
  uint8_t stripe_[32];  // bytes that do not yet fill a stripe
  size_t buffered_ = 0;
};
