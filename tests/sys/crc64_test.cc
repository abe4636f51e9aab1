#include "sys/crc64.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// One bit at a time, straight from the definition.
uint64_t BitwiseCrc64(const std::string& data) {
  uint64_t crc = ~uint64_t{0};
  for (unsigned char byte : data) {
    crc ^= byte;
    for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xC96C5795D7870F42u : crc >> 1;
  }
  return ~crc;
}

TEST(Crc64, KnownValues) {
  const std::string check = "123456789";
  EXPECT_EQ(Crc64::Of(check.data(), check.size()),
            (Crc64::Digest{0xFA, 0x39, 0x19, 0xDF, 0xBB, 0xC9, 0x5D, 0x99}));  // 0x995DC9BBDF1939FA
  EXPECT_EQ(Crc64::Of("", 0), (Crc64::Digest{}));
}

// The eight-table steps, the byte-wise tail and pieces fed one after the
// other all agree with the plain definition, at every length around the
// 8-byte steps.
TEST(Crc64, AgreesWithTheDefinitionInAnyPieces) {
  std::mt19937 rng(11);
  for (size_t length = 0; length < 70; ++length) {
    std::string data;
    for (size_t i = 0; i < length; ++i) data += static_cast<char>(rng());
    Crc64 whole;
    whole.Update(data.data(), data.size());
    EXPECT_EQ(whole.value(), BitwiseCrc64(data)) << length;
    Crc64 pieces;
    for (size_t at = 0; at < data.size();) {
      size_t n = std::min<size_t>(1 + rng() % 13, data.size() - at);
      pieces.Update(data.data() + at, n);
      at += n;
    }
    EXPECT_EQ(pieces.value(), whole.value()) << length;
  }
}

}  // namespace
