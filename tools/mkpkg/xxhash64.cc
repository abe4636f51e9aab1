/*
 * Hashes bytes in 32-byte stripes: each of four lanes absorbs eight bytes of every stripe, and
 * bytes short of a stripe wait in stripe_ until more arrive. Digest folds the lanes, the total
 * length and the waiting bytes into one value without changing the object, so updates may continue
 * afterwards. The result does not depend on how the input is cut into Update calls.
 */
#include "tools/mkpkg/xxhash64.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t kPrime3 = 0x165667B19E3779F9ull;
constexpr uint64_t kPrime4 = 0x85EBCA77C2B2AE63ull;
constexpr uint64_t kPrime5 = 0x27D4EB2F165667C5ull;

uint64_t Rotl(uint64_t v, int bits) { return (v << bits) | (v >> (64 - bits)); }

// Assembled byte by byte, so the result is the same on any host byte order and p needs no
// alignment.
uint64_t Le64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint64_t Round(uint64_t lane, uint64_t input) { return Rotl(lane + input * kPrime2, 31) * kPrime1; }

uint64_t MergeLane(uint64_t hash, uint64_t lane) {
  return (hash ^ Round(0, lane)) * kPrime1 + kPrime4;
}

}  // namespace

Xxh64::Xxh64() : lanes_{kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1} {}

void Xxh64::Update(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  total_ += size;
  while (size > 0) {
    // Input is hashed in place only while nothing is buffered; otherwise it would overtake the
    // older bytes in stripe_. With 10 bytes buffered and 60 arriving, 22 complete the stripe, 32
    // are hashed in place and 6 are kept.
    if (buffered_ == 0 && size >= sizeof stripe_) {
      for (int i = 0; i < 4; ++i) lanes_[i] = Round(lanes_[i], Le64(p + 8 * i));
      p += sizeof stripe_;
      size -= sizeof stripe_;
      continue;
    }
    const size_t n = std::min(size, sizeof stripe_ - buffered_);
    std::memcpy(stripe_ + buffered_, p, n);
    buffered_ += n;
    p += n;
    size -= n;
    if (buffered_ == sizeof stripe_) {
      for (int i = 0; i < 4; ++i) lanes_[i] = Round(lanes_[i], Le64(stripe_ + 8 * i));
      buffered_ = 0;
    }
  }
}

uint64_t Xxh64::Digest() const {
  uint64_t hash;
  // Tests total_, not buffered_: after exactly 32 bytes the buffer is empty, yet the lanes hold
  // input.
  if (total_ >= sizeof stripe_) {
    hash = Rotl(lanes_[0], 1) + Rotl(lanes_[1], 7) + Rotl(lanes_[2], 12) + Rotl(lanes_[3], 18);
    for (uint64_t lane : lanes_) hash = MergeLane(hash, lane);
  } else {
    hash = kPrime5;
  }
  hash += total_;
  const uint8_t* p = stripe_;
  size_t left = buffered_;
  // The tail goes in steps of eight, four and one: 15 waiting bytes take one, one and three steps.
  for (; left >= 8; p += 8, left -= 8)
    hash = Rotl(hash ^ Round(0, Le64(p)), 27) * kPrime1 + kPrime4;
  if (left >= 4) {
    hash = Rotl(hash ^ (Le32(p) * kPrime1), 23) * kPrime2 + kPrime3;
    p += 4;
    left -= 4;
  }
  for (; left > 0; ++p, --left) hash = Rotl(hash ^ (*p * kPrime5), 11) * kPrime1;
  hash ^= hash >> 33;
  hash *= kPrime2;
  hash ^= hash >> 29;
  hash *= kPrime3;
  return hash ^ (hash >> 32);
}
